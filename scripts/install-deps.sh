#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the fuzzer need.
# Only what is missing is installed; nothing is downloaded at build time.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  locales fonts-dejavu-core
)

exec "$(dirname "$0")/install-packages.sh" "${packages[@]}"
