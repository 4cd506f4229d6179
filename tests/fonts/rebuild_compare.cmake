# Builds a font with nlfbuild into the build directory and compares it byte for byte with the
# committed file. -D NLFBUILD, MODE (source or hershey), INPUT, OUTPUT, COMMITTED.
if(NOT EXISTS "${INPUT}")
  message("input ${INPUT} is missing: skipped")
  return()  # the test treats the missing marker below as a skip
endif()
execute_process(COMMAND "${NLFBUILD}" ${MODE} "${INPUT}" "${OUTPUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nlfbuild ${MODE} ${INPUT} failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}" "${COMMITTED}" RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not what ${INPUT} builds (${OUTPUT}); "
                      "run: cmake --build <build dir> --target fonts_update")
endif()
message("${COMMITTED} is what ${INPUT} builds")
