# SPDX-License-Identifier: MIT
# Renders the installed manual page as man shows it, with groff's warnings on, and checks
# that it says every command, option and JSON key that the program's own help names and
# its exit statuses: the page is made from that help, and help2man must lose nothing.
#   cmake -DPAGE=.../dervala.1.gz -DPROGRAM=.../dervala -P manual_page_check.cmake
# No hyphenation (HY=0), so that every word is found whole.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=80 MANROFFOPT=-rHY=0
          man --warnings -E UTF-8 -l "${PAGE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man -l ${PAGE} (${result}):\n${warnings}")
endif()

# Justified lines stretch the spaces between words and break phrases across lines.
string(REGEX REPLACE "[ \n]+" " " page "${page}")

execute_process(COMMAND "${PROGRAM}" --help RESULT_VARIABLE result OUTPUT_VARIABLE help)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${result}")
endif()
string(REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
string(REGEX MATCHALL "\"[A-Za-z]+\"" keys "${help}")
string(REGEX MATCHALL "\n  [a-z]+ [A-Z]" commands "${help}")
list(TRANSFORM commands REPLACE "\n  ([a-z]+) [A-Z]" "\\1")
if(NOT commands OR NOT options OR NOT keys)
  message(FATAL_ERROR "the help names no commands, options or keys:\n${help}")
endif()
foreach(word IN LISTS commands options keys ITEMS "Exit status: 0" "1 when" "2 for")
  string(FIND "${page}" "${word}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the manual page lacks ${word}")
  endif()
endforeach()
list(REMOVE_DUPLICATES options)
message(STATUS "manual page renders cleanly; commands ${commands}; options ${options}")
