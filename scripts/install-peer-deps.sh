#!/usr/bin/env bash
# Installs the peers that `make bench-peers` compares against, for that target only:
# GiNaC's ginsh, SymPy for Debian's own python3, and muparser.
set -euo pipefail
exec "$(dirname "$0")/install-packages.sh" ginac-tools python3 python3-sympy \
  libmuparser-dev pkg-config
