#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the fuzzer need:
# help2man makes the manual page, man renders it in the tests, and appstream and
# desktop-file-utils validate the metadata and the desktop entry. The page (make web) is
# built with emscripten, whose JavaScript optimiser needs acorn, and fast_float fills in
# the number conversions its library lacks; its tests drive chromium headless through
# playwright-core, installed from web/package-lock.json with npm ci.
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
  emscripten node-acorn libfast-float-dev nodejs chromium python3
)

"$(dirname "$0")/install-packages.sh" "${packages[@]}"

# npm comes with some builds of Node.js, and as a package of its own with Debian's.
if ! command -v npm > /dev/null; then
  "$(dirname "$0")/install-packages.sh" npm
fi
# The page's test client, again only when the lock file has changed since.
web="$(dirname "$0")/../web"
if [ ! -f "$web/node_modules/.package-lock.json" ] ||
   [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
  echo "Installing the page's test client (npm ci)"
  (cd "$web" && npm ci --no-audit --no-fund)
fi
