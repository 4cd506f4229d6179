# Installs the plug-in into a fresh directory and runs vyxhost on the installed plug-in with a
# session: the plug-in must find its fonts beside itself and its texts in text/.
# Arguments: BUILD_DIR, PREFIX, VYXHOST, SESSION.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f vyxtext.so fonts/csnn.nlf fonts/hershey-simplex.nlf text/usascii/vyxtext_msg.txt
          text/usascii/menus/vyxtext_textfont.mnu text/usascii/menus/datum.aux)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "the plug-in directory lacks ${f}")
  endif()
endforeach()
file(MAKE_DIRECTORY ${PREFIX}/work)
execute_process(COMMAND ${VYXHOST} --workdir ${PREFIX}/work --text-dir ${PREFIX}/text ${PREFIX}/vyxtext.so ${SESSION}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vyxhost on the installed plug-in: exit ${rc}\n${err}\n${out}")
endif()
file(READ ${PREFIX}/work/vyxtext.err log)
string(FIND "${log}" "TTF_initialize ( ${PREFIX}/fonts/csnn.nlf )" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed plug-in did not open its fonts beside itself:\n${log}")
endif()
string(FIND "${out}" "not released by the plug-in" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the plug-in left something unreleased:\n${out}")
endif()
file(REMOVE_RECURSE ${PREFIX})
