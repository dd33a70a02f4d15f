# Every layer linked into the plug-in is compiled alike: no exceptions or run-time type
# information, hidden symbols, and on the 32-bit Windows host SSE2 arithmetic (so no result depends
# on the precision the host left the x87 unit in) and a realigned stack (the host promises only
# 4 bytes). The thin host calls and the callbacks sit in separate units; link-time optimisation
# folds them together (not for the DLL: the mingw linker crashes on it).
include(CheckIPOSupported)
check_ipo_supported(RESULT tarvex_ipo_supported LANGUAGES CXX)

function(tarvex_plugin_layer target)
  target_link_libraries(${target} PUBLIC tarvex_abi PRIVATE tarvex_warnings)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  if(WIN32)
    target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse -mstackrealign)
    # Neither folder's name reaches the DLL or its debug information; the later map wins.
    target_compile_options(${target} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                                             -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
    # Compiled directly: a compiler cache hands the compiler paths of its own making, which would
    # reach the debug information and so the DLL's recorded bytes.
    set_target_properties(${target} PROPERTIES C_COMPILER_LAUNCHER "" CXX_COMPILER_LAUNCHER "")
  else()
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION ${tarvex_ipo_supported})
  endif()
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
