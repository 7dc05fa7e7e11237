#!/usr/bin/env python3
"""Writes the Taylor coefficients that tests/engine/taylor_test.cpp expects, from SymPy.

    scripts/taylor-fixture.sh        (installs SymPy, then runs this)

Each case is a function in Dervala's language, the same function for SymPy, the point a
and the order N. The coefficient of (x - a)^k is diff(f, x, k) at a over k!, exact where
SymPy finds a rational number, else as a double of 17 significant digits. The output is a
C++ initialiser list, included by the test; commit it with the cases that made it.
"""

import sys

import sympy

x = sympy.Symbol("x")

# (Dervala's text, SymPy's expression, a, N). The language reads -x^2 as (-x)^2, so the
# bell curve is e^(-(x^2)) there.
CASES = [
    ("sin(x)", sympy.sin(x), 0, 7),
    ("cos(x)", sympy.cos(x), 0, 8),
    ("e^x", sympy.exp(x), 0, 6),
    ("e^x", sympy.exp(x), 1, 3),
    ("ln(x)", sympy.log(x), 1, 6),
    ("ln(1+x)", sympy.log(1 + x), 0, 5),
    ("sqrt(x)", sympy.sqrt(x), 1, 4),
    ("sqrt(1+x)", sympy.sqrt(1 + x), 0, 5),
    ("1/(1-x)", 1 / (1 - x), 0, 6),
    ("1/(1+x^2)", 1 / (1 + x**2), 0, 6),
    ("atan(x)", sympy.atan(x), 0, 7),
    ("tan(x)", sympy.tan(x), 0, 7),
    ("sinh(x)", sympy.sinh(x), 0, 5),
    ("cosh(x)", sympy.cosh(x), 0, 4),
    ("x^3-2*x", x**3 - 2 * x, 2, 3),
    ("x*e^x", x * sympy.exp(x), 0, 5),
    ("sin(x)^2", sympy.sin(x) ** 2, 0, 6),
    ("e^(-(x^2))", sympy.exp(-(x**2)), 0, 6),
    ("asin(x)", sympy.asin(x), 0, 5),
    ("1/x", 1 / x, 2, 4),
    ("x^x", x**x, 1, 3),
    ("sin(x)", sympy.sin(x), sympy.Rational(1, 2), 4),
    ("cos(x)", sympy.cos(x), -1, 3),
    ("x^2", x**2, 0, 0),
]


def coefficient_text(value):
    value = sympy.nsimplify(value) if value.is_rational else value
    if value.is_rational:
        return str(sympy.Rational(value))
    return repr(float(sympy.N(value, 30)))


def main():
    out = sys.stdout if len(sys.argv) < 2 else open(sys.argv[1], "w", encoding="utf-8")
    out.write("// Written by scripts/taylor_fixture.py from SymPy " + sympy.__version__ +
              ": {function, a, N, {the coefficients of (x - a)^k, k = 0 to N}}.\n")
    for text, function, a, order in CASES:
        coefficients = []
        for k in range(order + 1):
            value = sympy.diff(function, x, k).subs(x, a) / sympy.factorial(k)
            coefficients.append('"' + coefficient_text(sympy.simplify(value)) + '"')
        out.write('{"%s", %s, %d, {%s}},\n' % (text, repr(float(a)), order,
                                                ", ".join(coefficients)))


if __name__ == "__main__":
    main()
