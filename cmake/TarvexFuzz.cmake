# libFuzzer coverage on every target when TARVEX_FUZZ is on (clang only); the fuzz target links
# the fuzzer's own main.
option(TARVEX_FUZZ "Build the libFuzzer target (needs clang)" OFF)
if(TARVEX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TARVEX_FUZZ needs clang: use the fuzz preset")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
