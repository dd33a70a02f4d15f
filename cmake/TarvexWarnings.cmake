# Warnings for every target of the project.
add_library(tarvex_warnings INTERFACE)
target_compile_options(tarvex_warnings INTERFACE -Wall -Wextra -Wshadow -Wpedantic
                                                 $<$<BOOL:${TARVEX_WERROR}>:-Werror>)
