# SPDX-License-Identifier: MIT
# The test that add_dervala_command_test registers: cmake -DPROGRAM=... -DFOLDER=... -P this.
# FOLDER holds command.cmake (launcher, arguments, status), input and expected.
include(${FOLDER}/command.cmake)
execute_process(
  COMMAND ${LAUNCHER} ${PROGRAM} ${ARGUMENTS}
  INPUT_FILE ${FOLDER}/input
  OUTPUT_FILE ${FOLDER}/actual
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FOLDER}/expected ${FOLDER}/actual
  RESULT_VARIABLE different OUTPUT_QUIET ERROR_QUIET)
if(different)
  # The bytes too, since a line end "\r\n" and "\n" look alike.
  file(READ ${FOLDER}/expected expected)
  file(READ ${FOLDER}/actual actual)
  file(READ ${FOLDER}/expected expected_bytes HEX)
  file(READ ${FOLDER}/actual actual_bytes HEX)
  message(FATAL_ERROR "the output differs\nexpected:\n${expected}\nactual:\n${actual}\n"
    "expected bytes: ${expected_bytes}\nactual bytes:   ${actual_bytes}\n"
    "standard error: ${errors}")
endif()
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstandard error: ${errors}")
endif()
