# kit_version_resource(TARGET DESCRIPTION): a VERSIONINFO resource in a Windows program, from
# the project's version (project(... VERSION) in CMakeLists.txt), so that a player can tell the
# kit's files of one release from another's.
function(kit_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(KIT_FILE_DESCRIPTION "${description}")
  set(KIT_INTERNAL_NAME "${target}")
  set(KIT_FILE_NAME "${target}.exe")
  set(KIT_VERSION_COMMAS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  if(PROJECT_VERSION_PATCH STREQUAL "")
    set(KIT_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
