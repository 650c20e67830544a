# The release archives' names, from the kit's version (KIT_VERSION): make-release.cmake makes the
# archives under them and aiconfig names the one a player unpacks, so a new version renames both.
#   KIT_WIN32_ARCHIVE_STEM, KIT_LINUX_ARCHIVE_STEM   the names without their endings (the Linux
#                                                    archive's one folder has that name too)
#   KIT_WIN32_ARCHIVE, KIT_LINUX_ARCHIVE             the archives' file names
if("${KIT_VERSION}" STREQUAL "")
  message(FATAL_ERROR "archive_names: KIT_VERSION is not set")
endif()
set(KIT_WIN32_ARCHIVE_STEM ai-control-kit-${KIT_VERSION}-win32)
set(KIT_LINUX_ARCHIVE_STEM ai-control-kit-${KIT_VERSION}-linux-x86_64)
set(KIT_WIN32_ARCHIVE ${KIT_WIN32_ARCHIVE_STEM}.zip)
set(KIT_LINUX_ARCHIVE ${KIT_LINUX_ARCHIVE_STEM}.tar.gz)
