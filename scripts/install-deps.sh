#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the fuzzer need:
# help2man makes the manual page, man renders it in the tests, and appstream and
# desktop-file-utils validate the metadata and the desktop entry.
# Only what is missing is installed; nothing is downloaded at build time.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  locales fonts-dejavu-core
  help2man man-db appstream desktop-file-utils
)

exec "$(dirname "$0")/install-packages.sh" "${packages[@]}"
