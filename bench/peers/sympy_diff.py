"""The SymPy peer of `dervala diff -`: one expression per line on standard input (in
SymPy's syntax, see translate.py), its derivative in x per line on standard output."""

import sys

import sympy

# Dervala works on the reals: abs(x) differentiates to x/abs(x) only for a real x.
x = sympy.Symbol("x", real=True)
names = {"x": x}
for line in sys.stdin:
    print(sympy.diff(sympy.sympify(line, locals=names), x))
