# SPDX-License-Identifier: MIT
# The Debian package of the program: `cpack -G DEB` in a Release build folder (`make package`).
# What `cmake --install` puts in place goes into the package under /usr: the programs, the
# manual page, the .desktop file, the AppStream metadata, the icon, and the copyright file
# and changelog that Debian asks of every package.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "dervala")
set(CPACK_PACKAGE_VENDOR "Kestrome")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of the description stay within Debian's 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Dervala calculates and differentiates expressions in one variable x, shows\n\
how each result was formed step by step, and plots the expression and its\n\
derivative. It has a window and a command-line mode for scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestrome <dervala@kestrome.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION "math")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# dpkg-shlibdeps finds the exact libraries; without it the Qt libraries are named here,
# so that the package still installs everything it needs.
find_program(DERVALA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DERVALA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libstdc++6, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6svg6 (>= 6.4)")
endif()

# The copyright file in Debian's machine-readable format, made from LICENSE so that the
# license text exists once. Debian calls this MIT license "Expat": its list of license
# names counts "MIT" as ambiguous.
set(documents ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" holder "${license}")
set(holder "${CMAKE_MATCH_1}")
string(FIND "${license}" "Permission is hereby granted" start)
string(SUBSTRING "${license}" ${start} -1 license)
string(STRIP "${license}" license)
# Each line of the text one space in, and an empty line as " .".
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${holder}
License: Expat
 ${license}
")
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${documents})

# A package without a Debian revision in its version is a native one, whose changelog is
# changelog.gz, compressed as Debian compresses it (-9, no name or time stamp).
find_program(DERVALA_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog
          ${PROJECT_BINARY_DIR}/changelog
  COMMAND ${DERVALA_GZIP} -9nf ${PROJECT_BINARY_DIR}/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(dervala-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${documents})

# Debian's own packages leave out the .comment section (the compiler's version), which
# strip keeps; CPack installs stripped, and this takes the section out after it.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${CMAKE_INSTALL_BINDIR}/dervala ${DERVALA_WINDOW_PROGRAM_DESTINATION}/dervala-window)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
")

# What lintian reports and the package means to be so.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME})

include(CPack)
