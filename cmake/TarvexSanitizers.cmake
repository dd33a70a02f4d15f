# Address and undefined-behaviour sanitizers, applied to every target when TARVEX_SANITIZE is on.
if(TARVEX_SANITIZE)
  set(tarvex_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all
                            -fno-omit-frame-pointer)
  add_compile_options(${tarvex_sanitize_flags})
  add_link_options(${tarvex_sanitize_flags})
endif()
