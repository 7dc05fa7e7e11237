find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Test)
include(GoogleTest)

# add_dervala_test(name [GUI] SOURCES a.cpp ... LIBRARIES lib ...)
# One GoogleTest program, registered with CTest test by test. GUI programs get a main()
# that makes a QApplication first. Qt runs offscreen and every program gets a
# configuration folder of its own, so no test touches the user's profile. Tests build
# with warnings as errors.
function(add_dervala_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # A warning in a test fails its build; the program's own code is not held to that here.
  set_target_properties(${name} PROPERTIES COMPILE_WARNING_AS_ERROR ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock)
  if(ARG_GUI)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/qt_test_main.cpp)
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # The environment goes through "cmake -E env" in front of the program: a list given
  # to gtest_discover_tests as the ENVIRONMENT property keeps only its first entry.
  set(config_home "${CMAKE_CURRENT_BINARY_DIR}/${name}-home")
  file(MAKE_DIRECTORY "${config_home}/config")
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${config_home}/config;HOME=${config_home};${ARG_ENVIRONMENT}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT 300)
endfunction()
