# kit_test(NAME name LIMIT seconds COMMAND command args... [WORKING_DIRECTORY dir])
# A ctest test with a time limit. A Windows program named by its target runs through the
# toolchain's emulator, scripts/winrun.sh, which stops it after LIMIT seconds and says so (status
# 124); ctest itself gives up 30 s later, should the launcher be stuck. Scripts that start Windows
# programs take the launcher as their WINE argument (KIT_WINRUN) and get the same limit from
# KIT_WINRUN_TIMEOUT. KIT_UPDATE_GOLDEN, which rewrites golden files, is for a runner started by
# hand: no test gets it.
# In a Windows configuration every test requires the ctest fixture wine_session (tests/
# CMakeLists.txt): one Wine session of the launcher, started before the first test unless one
# runs already, and ended after the last one, so that a plain "ctest --preset win64" or a run of
# one test (-R NAME) works with nothing prepared, and two tests at a time share that session.
set(KIT_WINRUN sh ${CMAKE_CURRENT_LIST_DIR}/../scripts/winrun.sh)

function(kit_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;LIMIT;WORKING_DIRECTORY" "COMMAND")
  if(NOT arg_NAME OR NOT arg_LIMIT OR NOT arg_COMMAND)
    message(FATAL_ERROR "kit_test needs NAME, LIMIT and COMMAND")
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
  math(EXPR ctest_limit "${arg_LIMIT} + 30")
  # A GoogleTest program whose filter picks nothing exits 0 all the same: a run of no test fails.
  set_tests_properties(${arg_NAME} PROPERTIES
    TIMEOUT ${ctest_limit} ENVIRONMENT KIT_WINRUN_TIMEOUT=${arg_LIMIT}
    ENVIRONMENT_MODIFICATION KIT_UPDATE_GOLDEN=unset:
    FAIL_REGULAR_EXPRESSION "Running 0 tests from")
  if(WIN32)
    set_tests_properties(${arg_NAME} PROPERTIES FIXTURES_REQUIRED wine_session)
  endif()
  if(arg_WORKING_DIRECTORY)
    set_tests_properties(${arg_NAME} PROPERTIES WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  endif()
endfunction()

# kit_copy_beside(TARGET DIR): a copy of a product's file (the editor, the proxy) in the folder of
# the test programs that start or load it, kept up to date with every build.
function(kit_copy_beside target dir)
  add_custom_target(${target}_beside_tests ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${dir}/
    DEPENDS ${target}
    COMMENT "Copying ${target} beside its test programs")
endfunction()
