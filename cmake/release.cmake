# Target "package" of the 32-bit Windows build (the deliverables): the release archives
#   ai-control-kit-<version>-win32.zip         the files a player copies into the game folder
#   ai-control-kit-<version>-linux-x86_64.tar.gz  the native, statically linked aiconfig with
#                                                the same game folder's files
#   SHA256SUMS
# in KIT_RELEASE_DIR. The Windows files are this build's own (the ones the tests ran); the
# Linux program comes from the linux-release preset, configured and built on the way.
# cmake/make-release.cmake lays the archives out; it is where reproducibility is kept.
if(NOT (WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4))
  return()
endif()

set(KIT_RELEASE_DIR ${CMAKE_SOURCE_DIR}/out/release CACHE PATH "Where target package puts the archives")

set(_kit_linux_prefix ${CMAKE_BINARY_DIR}/release-linux)
# Run without what the environment would slip into the archives: flags that a first configure
# of linux-release takes as its own, options that zip, tar and gzip read before their own.
set(_kit_clean_env ${CMAKE_COMMAND} -E env --unset=CFLAGS --unset=CXXFLAGS --unset=LDFLAGS
    --unset=ZIPOPT --unset=ZIP --unset=TAR_OPTIONS --unset=GZIP)
if(NOT TARGET aiconfig)
  # No silent skip: a release without the console program is not a release.
  add_custom_target(package
    COMMAND ${CMAKE_COMMAND} -E echo "package: FAILED: this source tree has no aiconfig program to put in the archives"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

add_custom_target(package
  # The native program: its own configuration (knowing this build's proxy by its SHA-256),
  # installed into a private prefix.
  COMMAND ${_kit_clean_env} ${CMAKE_COMMAND} -DPROXY=$<TARGET_FILE:Ostrel_Dll> -DSOURCE=${CMAKE_SOURCE_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/configure-linux-release.cmake
  COMMAND ${_kit_clean_env} ${CMAKE_COMMAND} --build --preset linux-release --target aiconfig
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_kit_linux_prefix}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_SOURCE_DIR}/build/linux-release
          --prefix ${_kit_linux_prefix}
  COMMAND ${_kit_clean_env} ${CMAKE_COMMAND}
          -DKIT_VERSION=${PROJECT_VERSION}
          -DKIT_SOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DKIT_RELEASE_DIR=${KIT_RELEASE_DIR}
          -DKIT_EDITOR=$<TARGET_FILE:aiconfig_editor>
          -DKIT_PROXY=$<TARGET_FILE:Ostrel_Dll>
          -DKIT_AICONFIG_WIN32=$<TARGET_FILE:aiconfig>
          -DKIT_AICONFIG_LINUX=${_kit_linux_prefix}/aiconfig
          -P ${CMAKE_SOURCE_DIR}/cmake/make-release.cmake
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  VERBATIM
  USES_TERMINAL)
add_dependencies(package aiconfig_editor Ostrel_Dll aiconfig)
