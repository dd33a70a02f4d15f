# The artifact check on Tarvex_v1.0.dll, and on faulty stand-ins that it must reject.
set(check_script ${PROJECT_SOURCE_DIR}/cmake/check_windows_dll.cmake)
set(check_dll ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
    -DEXPORTS=DLLGetSDKVersion,DLLInitPrivate,DLLGetReferenceNumber,DLLInit,DLLKill
    -DIMPORTS=KERNEL32.dll,msvcrt.dll)

add_test(NAME artifact.Tarvex_v1.0.dll
         COMMAND ${check_dll} -DDLL=$<TARGET_FILE:tarvex_plugin> -P ${check_script})

set(faulty_plugins runtime_start_up extra_export decorated_exports foreign_import)
set(runtime_start_up_definition FAULTY_RUNTIME_START_UP)
set(runtime_start_up_rejection "thread storage directory")
set(extra_export_definition FAULTY_EXTRA_EXPORT)
set(extra_export_rejection "unexpected export DLLDumpState")
set(decorated_exports_definition FAULTY_STDCALL)
set(decorated_exports_rejection "decorated export DLLInit@12")
set(foreign_import_definition FAULTY_FOREIGN_IMPORT)
set(foreign_import_rejection "import from USER32.dll")
foreach(fault IN LISTS faulty_plugins)
  add_library(faulty_plugin_${fault} SHARED faulty_plugin.c)
  target_compile_definitions(faulty_plugin_${fault} PRIVATE ${${fault}_definition})
  target_link_libraries(faulty_plugin_${fault} PRIVATE user32)
  add_test(NAME artifact.rejects_${fault}
           COMMAND ${check_dll} -DDLL=$<TARGET_FILE:faulty_plugin_${fault}> -P ${check_script})
  set_tests_properties(artifact.rejects_${fault} PROPERTIES
                       PASS_REGULAR_EXPRESSION "rejected:.*${${fault}_rejection}")
endforeach()

# A 64-bit build, linked by lld without any C runtime.
find_program(TARVEX_LLD_LINK NAMES lld-link lld-link-14 REQUIRED)
set(wrong_machine_dll ${CMAKE_CURRENT_BINARY_DIR}/faulty_plugin_x64.dll)
add_custom_command(
  OUTPUT ${wrong_machine_dll}
  COMMAND ${TARVEX_CLANG} --target=x86_64-pc-windows-msvc -ffreestanding -nostdlibinc
          -Wno-ignored-attributes -c ${CMAKE_CURRENT_SOURCE_DIR}/faulty_plugin.c
          -o ${CMAKE_CURRENT_BINARY_DIR}/faulty_plugin_x64.obj
  COMMAND ${TARVEX_LLD_LINK} /dll /noentry /nodefaultlib /out:${wrong_machine_dll}
          ${CMAKE_CURRENT_BINARY_DIR}/faulty_plugin_x64.obj
  DEPENDS faulty_plugin.c)
add_custom_target(faulty_plugin_wrong_machine ALL DEPENDS ${wrong_machine_dll})
add_test(NAME artifact.rejects_wrong_machine
         COMMAND ${check_dll} -DDLL=${wrong_machine_dll} -P ${check_script})
set_tests_properties(artifact.rejects_wrong_machine PROPERTIES
                     PASS_REGULAR_EXPRESSION "rejected:.*machine 0x8664, not i386")

get_property(artifact_tests DIRECTORY PROPERTY TESTS)
list(FILTER artifact_tests INCLUDE REGEX "^artifact\\.")
set_tests_properties(${artifact_tests} PROPERTIES LABELS artifact TIMEOUT 120)
