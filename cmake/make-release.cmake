# Lays out the release archives from finished files (run by target "package", cmake -P):
#   cmake -DKIT_VERSION=1.0.0 -DKIT_SOURCE_DIR=. -DKIT_RELEASE_DIR=out/release
#         -DKIT_EDITOR=... -DKIT_PROXY=... -DKIT_AICONFIG_WIN32=... -DKIT_AICONFIG_LINUX=...
#         -P cmake/make-release.cmake
#
# The same commit gives the same bytes on any machine, in any folder, at any time:
#  - every entry carries the commit's time: SOURCE_DATE_EPOCH if set, else the time of the
#    source tree's last commit (git log -1 --format=%ct); without either it stops;
#  - entries are listed explicitly, in byte order of their names, with no folder entries in
#    the zip;
#  - modes are set to 0755 (programs, folders) and 0644 (the rest) whatever the umask; the tar
#    records owner and group as 0 with no names; the zip records no owner, no access times and
#    no extra fields (zip -X), its times in UTC;
#  - gzip stores no file name and no time (-n).
# Both archives hold the game folder's files (the programs, the proxy and Core/), the Linux one
# also the native aiconfig and the desktop launcher of its menu (cmake/ai-control-kit.desktop),
# in a folder of its own. Their text files are named so that they never
# meet a game's own: ai-control-kit-README.txt is docs/player-guide.txt (@VERSION@ and @COMMIT@
# filled in), ai-control-kit-LICENSE.txt is LICENSE, ai-control-kit-CHANGES.txt is CHANGES.txt,
# with CR LF line ends in the Windows archive (so that Notepad shows them) and LF in the Linux one.
cmake_minimum_required(VERSION 3.25)

foreach(var KIT_VERSION KIT_SOURCE_DIR KIT_RELEASE_DIR KIT_EDITOR KIT_PROXY KIT_AICONFIG_WIN32
            KIT_AICONFIG_LINUX)
  if("${${var}}" STREQUAL "")
    message(FATAL_ERROR "make-release: ${var} is not set")
  endif()
endforeach()
foreach(file ${KIT_EDITOR} ${KIT_PROXY} ${KIT_AICONFIG_WIN32} ${KIT_AICONFIG_LINUX})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "make-release: ${file} is missing; build it first")
  endif()
endforeach()
foreach(tool zip tar gzip touch)
  find_program(KIT_${tool} ${tool} REQUIRED)
endforeach()

# The commit's time.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${KIT_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make-release: not a git checkout; set SOURCE_DATE_EPOCH to the source's time")
  endif()
  execute_process(COMMAND git -C ${KIT_SOURCE_DIR} status --porcelain --untracked-files=no
    OUTPUT_VARIABLE dirty OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT dirty STREQUAL "")
    message(WARNING "make-release: the source tree has uncommitted changes; these archives are "
                    "not the release of its last commit")
  endif()
endif()
# The commit, named in the README. Without a checkout (SOURCE_DATE_EPOCH given) it is unknown.
execute_process(COMMAND git -C ${KIT_SOURCE_DIR} rev-parse HEAD
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0 OR commit STREQUAL "")
  set(commit "unknown (not built from a git checkout)")
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "make-release: SOURCE_DATE_EPOCH '${epoch}' is not a number of seconds")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/archive_names.cmake)
set(win_name ${KIT_WIN32_ARCHIVE_STEM})
set(linux_name ${KIT_LINUX_ARCHIVE_STEM})
set(stage ${KIT_RELEASE_DIR}/.stage)
file(REMOVE_RECURSE ${stage})
file(REMOVE ${KIT_RELEASE_DIR}/${win_name}.zip ${KIT_RELEASE_DIR}/${linux_name}.tar.gz
            ${KIT_RELEASE_DIR}/SHA256SUMS)
file(MAKE_DIRECTORY ${stage}/win32/Core ${stage}/linux/${linux_name}/Core)

# Copies FILE to DEST with MODE (an octal triple such as 755).
function(kit_stage file dest mode)
  file(READ ${file} ignored LIMIT 1)  # fails loudly on an unreadable file
  configure_file(${file} ${dest} COPYONLY)
  execute_process(COMMAND chmod ${mode} ${dest} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Writes text FILE to DEST with the line end EOL ("\r\n" or "\n"); @VERSION@ becomes the version
# and @COMMIT@ the commit.
function(kit_stage_text file dest eol)
  file(READ ${file} text)
  string(FIND "${text}" "\r" cr)
  if(NOT cr EQUAL -1)
    message(FATAL_ERROR "make-release: ${file} must be stored with LF line ends")
  endif()
  string(REPLACE "@VERSION@" "${KIT_VERSION}" text "${text}")
  string(REPLACE "@COMMIT@" "${commit}" text "${text}")
  string(REPLACE "\n" "${eol}" text "${text}")
  file(WRITE ${dest} "${text}")
  execute_process(COMMAND chmod 644 ${dest} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(guide ${KIT_SOURCE_DIR}/docs/player-guide.txt)
set(licence ${KIT_SOURCE_DIR}/LICENSE)
set(changes ${KIT_SOURCE_DIR}/CHANGES.txt)

# The game folder's files, laid out in DIR, with text line ends EOL.
function(kit_stage_game dir eol)
  kit_stage(${KIT_EDITOR} ${dir}/aiconfig_editor.exe 755)
  kit_stage(${KIT_PROXY} ${dir}/Ostrel_Dll.dll 755)
  kit_stage(${KIT_AICONFIG_WIN32} ${dir}/aiconfig.exe 755)
  # The kit's settings under the name install gives them beside a player's own (kit_files.h): the
  # window started in the unpacked kit finds no settings to change there, and says so at once.
  kit_stage(${KIT_SOURCE_DIR}/editor/resources/AIConfig.ai ${dir}/Core/AIConfig.ai.new 644)
  kit_stage(${KIT_SOURCE_DIR}/editor/resources/AIDefaultConfig.ai ${dir}/Core/AIDefaultConfig.ai
            644)
  kit_stage_text(${guide} ${dir}/ai-control-kit-README.txt "${eol}")
  kit_stage_text(${licence} ${dir}/ai-control-kit-LICENSE.txt "${eol}")
  kit_stage_text(${changes} ${dir}/ai-control-kit-CHANGES.txt "${eol}")
endfunction()
# In byte order of their names.
set(game_files Core/AIConfig.ai.new Core/AIDefaultConfig.ai Ostrel_Dll.dll ai-control-kit-CHANGES.txt
               ai-control-kit-LICENSE.txt ai-control-kit-README.txt)

# Windows: the game folder's layout, to be unpacked into the game folder or a folder of its own.
set(w ${stage}/win32)
kit_stage_game(${w} "\r\n")
set(win_files ${game_files} aiconfig.exe aiconfig_editor.exe)

# Linux: one folder, the same files and the native aiconfig.
set(l ${stage}/linux/${linux_name})
kit_stage_game(${l} "\n")
kit_stage(${KIT_AICONFIG_LINUX} ${l}/aiconfig 755)
# The launcher a file manager starts: the menu of the aiconfig beside it, in a terminal. A file
# manager runs a launcher it is given only when it may be run (its mode 755).
kit_stage(${KIT_SOURCE_DIR}/cmake/ai-control-kit.desktop ${l}/ai-control-kit.desktop 755)
set(linux_files ${linux_name} ${linux_name}/Core)
foreach(file ${game_files} ai-control-kit.desktop aiconfig aiconfig.exe aiconfig_editor.exe)
  list(APPEND linux_files ${linux_name}/${file})
endforeach()

execute_process(COMMAND chmod 755 ${w}/Core ${l} ${l}/Core COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${KIT_touch} -h -d @${epoch} ${win_files}
  WORKING_DIRECTORY ${w} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${KIT_touch} -h -d @${epoch} ${linux_files}
  WORKING_DIRECTORY ${stage}/linux COMMAND_ERROR_IS_FATAL ANY)

# zip stores local times: in UTC they are the same everywhere.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC LC_ALL=C
          ${KIT_zip} -X -9 -q ${KIT_RELEASE_DIR}/${win_name}.zip ${win_files}
  WORKING_DIRECTORY ${w} COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${KIT_tar} --create --format=ustar --no-recursion --owner=0 --group=0 --numeric-owner
          --mtime=@${epoch} --file=- ${linux_files}
  COMMAND ${KIT_gzip} -9 -n
  WORKING_DIRECTORY ${stage}/linux
  OUTPUT_FILE ${KIT_RELEASE_DIR}/${linux_name}.tar.gz
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${stage})

# In the form that sha256sum -c reads.
set(sums "")
foreach(archive ${linux_name}.tar.gz ${win_name}.zip)
  file(SHA256 ${KIT_RELEASE_DIR}/${archive} hash)
  string(APPEND sums "${hash}  ${archive}\n")
endforeach()
file(WRITE ${KIT_RELEASE_DIR}/SHA256SUMS "${sums}")

message(STATUS "Release ${KIT_VERSION} of commit ${commit} (source time ${epoch}) in ${KIT_RELEASE_DIR}:")
foreach(archive ${win_name}.zip ${linux_name}.tar.gz SHA256SUMS)
  file(SIZE ${KIT_RELEASE_DIR}/${archive} size)
  message(STATUS "  ${archive}  ${size} bytes")
endforeach()
