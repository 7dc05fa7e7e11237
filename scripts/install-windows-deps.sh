#!/usr/bin/env bash
# Installs the Debian packages that `make windows-test` needs: the MinGW-w64 cross compiler,
# Wine to run the Windows programs, the GoogleTest sources (built with the cross compiler)
# and the header-only libraries of the command line. Only what is missing is installed.
set -euo pipefail

packages=(
  cmake make
  g++-mingw-w64-x86-64-posix
  wine64
  googletest
  libcli11-dev nlohmann-json3-dev
)

exec "$(dirname "$0")/install-packages.sh" "${packages[@]}"
