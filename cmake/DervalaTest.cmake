# SPDX-License-Identifier: MIT
include(GoogleTest)
if(CMAKE_CROSSCOMPILING)
  # The cross compiler cannot link the host's GoogleTest; Debian ships its sources, which
  # are built here with the cross compiler. Nothing is downloaded.
  set(DERVALA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  if(NOT EXISTS ${DERVALA_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${DERVALA_GOOGLETEST_SOURCE}: "
      "run scripts/install-windows-deps.sh")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${DERVALA_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # A Wine configuration of the build's own, made at the first start, so that the tests
  # never touch the user's ~/.wine.
  set(DERVALA_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
else()
  find_package(GTest REQUIRED)
endif()
if(NOT DERVALA_ENGINE_ONLY)
  find_package(Qt6 REQUIRED COMPONENTS Test)
endif()

# dervala_test_launcher(variable home [VAR=VALUE ...])
# What stands in front of a test program on its command line: "cmake -E env" with the
# program's environment, and Wine for a Windows program. Qt runs offscreen and the program
# gets a configuration folder of its own under home, so no test touches the user's profile.
function(dervala_test_launcher variable home)
  set(launcher ${CMAKE_COMMAND} -E env)
  if(CMAKE_CROSSCOMPILING)
    list(APPEND launcher WINEPREFIX=${DERVALA_WINE_PREFIX} WINEDEBUG=-all)
  else()
    file(MAKE_DIRECTORY "${home}/config")
    list(APPEND launcher QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=${home}/config HOME=${home})
  endif()
  list(APPEND launcher ${ARGN} ${CMAKE_CROSSCOMPILING_EMULATOR})
  set(${variable} "${launcher}" PARENT_SCOPE)
endfunction()

# add_dervala_test(name [GUI] SOURCES a.cpp ... LIBRARIES lib ... ENVIRONMENT VAR=VALUE ...)
# One GoogleTest program, registered with CTest test by test. GUI programs get a main()
# that makes a QApplication first. Tests build with warnings as errors.
function(add_dervala_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # A warning in a test fails its build; the program's own code is not held to that here.
  # GCC 12 warns of overlapping copies in inlined string joins where there are none (its
  # bug 105329, at -O2 only, as in the Windows build): that one stays a warning.
  set_target_properties(${name} PROPERTIES COMPILE_WARNING_AS_ERROR ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    target_compile_options(${name} PRIVATE -Wno-error=restrict)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock)
  if(ARG_GUI)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/qt_test_main.cpp)
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # The environment goes through "cmake -E env" in front of the program: a list given
  # to gtest_discover_tests as the ENVIRONMENT property keeps only its first entry.
  dervala_test_launcher(launcher "${CMAKE_CURRENT_BINARY_DIR}/${name}-home" ${ARG_ENVIRONMENT})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT 300)
endfunction()
