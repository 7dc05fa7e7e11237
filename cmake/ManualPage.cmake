# SPDX-License-Identifier: MIT
# Makes the manual page of `dervala` from its own --help and --version, with help2man, and
# the gzip -9n copy that the package installs (-n: no name or time stamp in it, so that
# the same page gives the same bytes).
#   cmake -DHELP2MAN=... -DGZIP=... -DPROGRAM=... -DINCLUDE=x.h2m -DNAME=... -DOUTPUT=x.1
#         -P ManualPage.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
          ${HELP2MAN} --no-info --section=1 --name=${NAME} --include=${INCLUDE}
          --output=${OUTPUT}.new ${PROGRAM}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${result}")
endif()
file(READ "${OUTPUT}.new" page)
file(REMOVE "${OUTPUT}.new")
# help2man sets every word that starts with a dash in bold, as an option; a negative
# number or an expression such as -x^2 is none.
string(REGEX REPLACE "\\\\fB(\\\\-[0-9x][^\\\\]*)\\\\fR" "\\1" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
execute_process(COMMAND ${GZIP} -9n --stdout "${OUTPUT}" OUTPUT_FILE "${OUTPUT}.gz"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip failed: ${result}")
endif()
