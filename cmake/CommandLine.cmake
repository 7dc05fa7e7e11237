# SPDX-License-Identifier: MIT
# The command line in cli/ with the header-only libraries it uses: CLI11::CLI11 (Debian's
# libcli11-dev) and nlohmann_json::nlohmann_json (nlohmann-json3-dev).

if(CMAKE_CROSSCOMPILING)
  # The host's /usr/include also holds glibc's headers, which would break the cross
  # compiler, so only the libraries' own folders are reachable, through links in a
  # folder of the build.
  set(DERVALA_HOST_INCLUDE /usr/include CACHE PATH "Where the header-only libraries are")
  set(staging ${PROJECT_BINARY_DIR}/header-libraries)
  foreach(folder CLI nlohmann)
    if(NOT EXISTS ${DERVALA_HOST_INCLUDE}/${folder})
      message(FATAL_ERROR "No ${DERVALA_HOST_INCLUDE}/${folder}: run scripts/install-windows-deps.sh")
    endif()
    file(MAKE_DIRECTORY ${staging})
    file(CREATE_LINK ${DERVALA_HOST_INCLUDE}/${folder} ${staging}/${folder} SYMBOLIC)
  endforeach()
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${staging})
else()
  find_package(CLI11 2 CONFIG REQUIRED)
  find_package(nlohmann_json 3 CONFIG REQUIRED)
endif()

add_subdirectory(cli)
