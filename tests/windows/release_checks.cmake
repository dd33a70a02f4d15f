# The release: its check on the release this tree builds, on faulty copies of it and on the faulty
# DLLs above, and the release built twice in two folders, which must give the same bytes.
get_property(release_check GLOBAL PROPERTY TARVEX_RELEASE_CHECK)
get_property(release_expectations GLOBAL PROPERTY TARVEX_RELEASE_EXPECTATIONS)
set(release_dll ${TARVEX_RELEASE_DIR}/${TARVEX_PLUGIN_STEM}.dll)

add_test(NAME release.artifact COMMAND ${release_check})
add_test(NAME release.check_rejects_faulty_copies
         COMMAND ${TARVEX_RELEASE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/release_check_test.py
                 --dll ${release_dll} --debug ${release_dll}.debug --zip ${TARVEX_RELEASE_ZIP}
                 -- ${release_expectations})
add_test(NAME release.rejects_unstripped
         COMMAND ${release_expectations} --dll $<TARGET_FILE:tarvex_plugin>)
set_tests_properties(release.rejects_unstripped PROPERTIES
                     PASS_REGULAR_EXPRESSION
                     "rejected:.*more than 12288.*debug section .debug_info")
foreach(fault IN LISTS faulty_plugins)
  add_test(NAME release.rejects_${fault}
           COMMAND ${release_expectations} --dll $<TARGET_FILE:faulty_plugin_${fault}>)
  set_tests_properties(release.rejects_${fault} PROPERTIES
                       PASS_REGULAR_EXPRESSION "rejected:.*${${fault}_rejection}")
endforeach()
add_test(NAME release.rejects_wrong_machine
         COMMAND ${release_expectations} --dll ${wrong_machine_dll})
set_tests_properties(release.rejects_wrong_machine PROPERTIES
                     PASS_REGULAR_EXPRESSION "rejected:.*machine 0x8664, not i386")

get_property(release_tests DIRECTORY PROPERTY TESTS)
list(FILTER release_tests INCLUDE REGEX "^release\\.")
set_tests_properties(${release_tests} PROPERTIES LABELS release TIMEOUT 120)

# Two clean builds of the plug-in alone; run alone, as they keep both cores busy.
add_test(NAME release.reproducible
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/release_reproducible_test.sh
                 ${PROJECT_SOURCE_DIR})
set_tests_properties(release.reproducible PROPERTIES LABELS release RUN_SERIAL TRUE TIMEOUT 1800)
