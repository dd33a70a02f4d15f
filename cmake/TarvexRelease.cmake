# The release of the Windows DLL: the same build the tests load, linked without a time stamp,
# stripped, with its debug information in a companion file that its .gnu_debuglink names, and
# packed with the install text, the licence and their checksums into the zip a host user
# downloads. Included where tarvex_plugin is defined.
find_program(TARVEX_OBJCOPY ${TARVEX_MINGW_TRIPLE}-objcopy REQUIRED)
find_program(TARVEX_STRIP ${TARVEX_MINGW_TRIPLE}-strip REQUIRED)

# The PE header and the export directory otherwise carry the link time.
target_link_options(tarvex_plugin PRIVATE -Wl,--no-insert-timestamp)

set(release_dll ${TARVEX_RELEASE_DIR}/${TARVEX_PLUGIN_STEM}.dll)
set(release_debug ${release_dll}.debug)
# objcopy and strip stamp each PE header they write with SOURCE_DATE_EPOCH, else the clock.
set(no_stamp ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0)
add_custom_command(
  OUTPUT ${release_dll} ${release_debug}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVEX_RELEASE_DIR}
  COMMAND ${no_stamp} ${TARVEX_OBJCOPY} --only-keep-debug $<TARGET_FILE:tarvex_plugin>
          ${release_debug}
  COMMAND ${no_stamp} ${TARVEX_STRIP} --strip-all $<TARGET_FILE:tarvex_plugin> -o ${release_dll}
  COMMAND ${no_stamp} ${TARVEX_OBJCOPY} --add-gnu-debuglink=${release_debug} ${release_dll}
  DEPENDS tarvex_plugin
  COMMENT "Stripping ${TARVEX_PLUGIN_STEM}.dll, its debug information beside it")
add_custom_target(tarvex_release_dll DEPENDS ${release_dll} ${release_debug})

set(install_text ${TARVEX_RELEASE_DIR}/INSTALL.txt)
configure_file(${PROJECT_SOURCE_DIR}/packaging/INSTALL.txt.in ${install_text} @ONLY)
set(package_script ${PROJECT_SOURCE_DIR}/scripts/package_release.py)
add_custom_command(
  OUTPUT ${TARVEX_RELEASE_ZIP}
  COMMAND ${TARVEX_RELEASE_PYTHON} ${package_script} ${TARVEX_RELEASE_ZIP}
          --file ${TARVEX_PLUGIN_STEM}.dll=${release_dll}
          --text INSTALL.txt=${install_text}
          --text LICENSE.txt=${PROJECT_SOURCE_DIR}/LICENSE
  DEPENDS ${release_dll} ${install_text} ${PROJECT_SOURCE_DIR}/LICENSE ${package_script}
  COMMENT "Packing ${TARVEX_RELEASE_ZIP}")
add_custom_target(tarvex_release ALL DEPENDS ${TARVEX_RELEASE_ZIP} ${release_debug})

# What the release check expects of any DLL; the release's own files and the SHA-256 recorded for
# the release DLL are added to it here and by the tests, which also feed it faulty DLLs.
set(release_expectations
    ${TARVEX_RELEASE_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/check_release.py
    --version ${TARVEX_RELEASE_VERSION} --description ${TARVEX_FILE_DESCRIPTION}
    --exports DLLGetSDKVersion,DLLInitPrivate,DLLGetReferenceNumber,DLLInit,DLLKill
    --imports KERNEL32.dll,msvcrt.dll --max-size 12288)
set_property(GLOBAL PROPERTY TARVEX_RELEASE_EXPECTATIONS ${release_expectations})
set(release_check ${release_expectations} --dll ${release_dll} --debug ${release_debug}
    --zip ${TARVEX_RELEASE_ZIP} --recorded ${PROJECT_SOURCE_DIR}/packaging/release.sha256
    --forbid ${PROJECT_SOURCE_DIR} --forbid ${PROJECT_BINARY_DIR})
set_property(GLOBAL PROPERTY TARVEX_RELEASE_CHECK ${release_check})
add_custom_target(tarvex_release_check COMMAND ${release_check} DEPENDS tarvex_release VERBATIM)
