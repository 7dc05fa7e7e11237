#!/usr/bin/env bash
# Writes tests/engine/taylor_fixture.inc, the Taylor coefficients SymPy gives for the cases
# of scripts/taylor_fixture.py, which tests/engine/taylor_test.cpp compares Dervala's with.
# SymPy is no part of make test: run this once when the cases change, and commit the file.
set -euo pipefail
here="$(dirname "$0")"
"$here/install-peer-deps.sh"
# Debian's python3-sympy belongs to Debian's python3, whatever python3 is first in PATH.
python="${PYTHON:-/usr/bin/python3}"
exec "$python" "$here/taylor_fixture.py" "$here/../tests/engine/taylor_fixture.inc"
