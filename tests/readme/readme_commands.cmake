# Runs the command lines of the README's part "Build, test and run" (the lines of its indented
# code blocks) from the top of the source tree, with the README's build directory build/default
# read as this build's: each must exit 0. Not run: `bash .ci/run` and the workflows (they are
# the test run itself); `ctest` lines only list what they select (-N). `cmake --install` runs
# with DESTDIR set to a scratch directory, so that nothing is written outside the build tree,
# and the plug-in directory it gives must be complete. The annotated session of "A create, a
# modify and a redefine" runs as the README says: the run command with that session in place of
# lettering.ses. Then every `ctest -R PATTERN` named anywhere in the README must select at least
# one test of this build.
# Arguments: README, SOURCE_DIR, BUILD_DIR, INSTALL_PREFIX, CTEST.

file(STRINGS ${README} lines)
set(part "")
set(commands)
set(example)
foreach(line IN LISTS lines)
  if(line MATCHES "^##+ ")
    set(part "${line}")
  elseif(line MATCHES "^    [^ ]")
    string(SUBSTRING "${line}" 4 -1 code)
    if(part STREQUAL "## Build, test and run")
      list(APPEND commands "${code}")
    elseif(part STREQUAL "### A create, a modify and a redefine")
      string(APPEND example "${code}\n")
    endif()
  endif()
endforeach()
if(example STREQUAL "")
  message(FATAL_ERROR "${README}: no annotated session under \"### A create, a modify and a redefine\"")
endif()
if(NOT EXISTS ${BUILD_DIR}/plugin/fonts/DejaVuSans.ttf)
  message(FATAL_ERROR "the README's sessions need DejaVu Sans in ${BUILD_DIR}/plugin/fonts: install the Debian package fonts-dejavu-core and configure again")
endif()
list(LENGTH commands count)
if(count LESS 4)
  message(FATAL_ERROR "${README}: the part \"Build, test and run\" holds ${count} command lines, fewer than the README's four kinds (test, run, sessions, install)")
endif()

# A scratch directory of this run's own (the run command and the sessions use the README's work
# directory, build/default/work, as a user's run does).
string(RANDOM LENGTH 8 run_id)
set(scratch ${BUILD_DIR}/readme-commands-${run_id})
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
set(ran_run FALSE)
set(ran_sessions FALSE)
set(ran_install FALSE)
foreach(command IN LISTS commands)
  if(command MATCHES "^bash \\.ci/run" OR command MATCHES "cmake --workflow")
    continue()
  endif()
  string(REPLACE "build/default" "${BUILD_DIR}" run "${command}")
  set(env)
  if(command MATCHES "^ctest ")
    string(APPEND run " -N")
  elseif(command MATCHES "^cmake --install ")
    set(env ${CMAKE_COMMAND} -E env DESTDIR=${scratch}/destdir)
    set(ran_install TRUE)
  elseif(command MATCHES "vyxhost ")
    set(ran_run TRUE)
    set(run_command "${run}")
  elseif(command MATCHES "^tools/run_sessions.sh")
    set(ran_sessions TRUE)
  endif()
  message(STATUS "README: ${command}")
  execute_process(COMMAND ${env} bash -c "${run}" WORKING_DIRECTORY ${SOURCE_DIR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "README command line: ${command}\nexit ${rc}\n${err}\n${out}")
  endif()
endforeach()
foreach(kind run sessions install)
  if(NOT ran_${kind})
    message(FATAL_ERROR "${README}: no ${kind} command line in \"Build, test and run\"")
  endif()
endforeach()

# The annotated session, run as the run command runs lettering.ses.
file(WRITE ${scratch}/example.ses "${example}")
string(REPLACE "tests/e2e/sessions/lettering.ses" "${scratch}/example.ses" run "${run_command}")
if(run STREQUAL run_command)
  message(FATAL_ERROR "${README}: the run command names no tests/e2e/sessions/lettering.ses")
endif()
execute_process(COMMAND bash -c "${run}" WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the README's annotated session: exit ${rc}\n${err}\n${out}")
endif()

# The installation without --prefix: a plug-in directory of its own.
foreach(f vyxtext.so fonts/csnn.nlf fonts/hershey-simplex.nlf text/usascii/vyxtext_msg.txt text/usascii/menus/datum.aux)
  if(NOT EXISTS ${scratch}/destdir${INSTALL_PREFIX}/${f})
    message(FATAL_ERROR "cmake --install without --prefix put no ${f} into ${INSTALL_PREFIX}")
  endif()
endforeach()

# The README's test selections.
file(READ ${README} text)
string(REGEX MATCHALL "`ctest -R [^`]+`" selections "${text}")
foreach(selection IN LISTS selections)
  string(REGEX REPLACE "^`ctest -R '?([^']*)'?`$" "\\1" pattern "${selection}")
  execute_process(COMMAND ${CTEST} -N -R "${pattern}" WORKING_DIRECTORY ${BUILD_DIR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "Total Tests: [1-9]")
    message(FATAL_ERROR "README: ${selection} selects no test of ${BUILD_DIR}\n${out}${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${scratch})
