# SPDX-License-Identifier: MIT
# The house check finds every kind of fault in a small house (house_check/) that has one
# of each.
#   cmake -DCHECK=house_check.cmake -DHOUSE=house_check -P house_check_test.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${HOUSE} -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE report OUTPUT_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a house with faults")
endif()
foreach(fault
    "low/low.h includes high/high.h: low may not use high"
    "high/high.cpp includes low/inside.h, inside the room low"
    "high/high.cpp includes missing.h, which is no file of the engine"
    "these files include each other in a circle: low/circle_a.h, low/circle_b.h"
    "these rooms include each other in a circle: low, high")
  string(FIND "${report}" "${fault}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not report \"${fault}\":\n${report}")
  endif()
endforeach()
