"""The SymPy peer of `dervala diff --tidy -`: one expression per line on standard input
(in SymPy's syntax, see translate.py), simplify(diff(f)) per line on standard output.
Decimals are read as fractions, as SymPy's own users write them, so that its results are
the exact forms SymPy prefers; Dervala's results keep the decimals it folded."""

import sys

import sympy

# Dervala works on the reals: abs(x) differentiates to x/abs(x) only for a real x.
x = sympy.Symbol("x", real=True)
names = {"x": x}
for line in sys.stdin:
    f = sympy.sympify(line, locals=names, rational=True)
    print(sympy.simplify(sympy.diff(f, x)))
