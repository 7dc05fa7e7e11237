# SPDX-License-Identifier: MIT
# Every C++ source of the project keeps the layout of .clang-format.
#   cmake -DSOURCE_DIR=... -DCLANG_FORMAT=... -P format_check.cmake
set(sources)
foreach(folder engine plot_request cli platform plotmath plot app web/src tests bench fuzz)
  file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  list(APPEND sources ${found})
endforeach()
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${sources}
                RESULT_VARIABLE result ERROR_VARIABLE complaints)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sources that .clang-format would change (run clang-format -i):\n${complaints}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources follow .clang-format")
