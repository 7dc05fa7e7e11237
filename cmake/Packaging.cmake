# SPDX-License-Identifier: MIT
# The Debian package of the program: `cpack -G DEB` in a Release build folder (`make package`).
# What `cmake --install` puts in place goes into the package under /usr: the program, its
# .desktop file and its icon.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "dervala")
set(CPACK_PACKAGE_VENDOR "Kestrome")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Calculates and differentiates expressions in x, step by step, and plots them")
set(CPACK_PACKAGE_DESCRIPTION
    "Dervala calculates and differentiates expressions in one variable x, shows how each\n\
result was formed step by step, and plots the expression and its derivative. It has a\n\
window and a command-line mode for scripts.")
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
include(CPack)
