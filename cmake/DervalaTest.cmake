find_package(GTest REQUIRED)
include(GoogleTest)

# add_dervala_test(name SOURCES a.cpp b.cpp LIBRARIES lib...)
# One GoogleTest program, registered with CTest test by test. Qt runs offscreen and
# every program gets its own configuration folder, so no test touches the user's profile.
function(add_dervala_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main GTest::gmock)
  set(config_home "${CMAKE_CURRENT_BINARY_DIR}/${name}-config")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${config_home};HOME=${config_home};ASAN_OPTIONS=detect_leaks=0"
      TIMEOUT 300)
endfunction()
