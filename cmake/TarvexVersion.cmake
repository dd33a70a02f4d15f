# The plug-in's version comes from project(VERSION) alone: the description record's text ("1.00"),
# the file name (Tarvex_v1.0), and on Windows the version resource are all derived from it.
if(PROJECT_VERSION_MINOR LESS 10)
  set(TARVEX_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.0${PROJECT_VERSION_MINOR}")
else()
  set(TARVEX_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
endif()
set(TARVEX_RELEASE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
set(TARVEX_PLUGIN_STEM "Tarvex_v${TARVEX_RELEASE_VERSION}")
set(TARVEX_PRODUCT_NAME "Tarvex")
set(TARVEX_FILE_DESCRIPTION "Move View camera plug-in")
set(TARVEX_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
# What a release holds, built by the tarvex_release target (Windows builds).
set(TARVEX_RELEASE_DIR ${PROJECT_BINARY_DIR}/release)
set(TARVEX_RELEASE_ZIP ${TARVEX_RELEASE_DIR}/Tarvex-${TARVEX_RELEASE_VERSION}-win32.zip)
# Debian's interpreter: the release check reads the DLL with its python3-pefile.
set(TARVEX_RELEASE_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with the pefile module")

configure_file(${PROJECT_SOURCE_DIR}/plugin/entry/plugin_version.h.in
               ${TARVEX_GENERATED_DIR}/plugin/entry/plugin_version.h @ONLY)
if(WIN32)
  enable_language(RC)
  configure_file(${PROJECT_SOURCE_DIR}/plugin/entry/version.rc.in
                 ${TARVEX_GENERATED_DIR}/plugin/entry/version.rc @ONLY)
endif()

# Gives the target the generated version header and, on Windows, the version resource (an object
# of its own, so the compile options of the target never reach the resource compiler).
function(tarvex_version_info target)
  target_include_directories(${target} PRIVATE ${TARVEX_GENERATED_DIR})
  if(WIN32)
    add_library(${target}_version_resource OBJECT
                ${TARVEX_GENERATED_DIR}/plugin/entry/version.rc)
    target_link_libraries(${target} PRIVATE ${target}_version_resource)
  endif()
endfunction()
