"""Reads an expression with Dervala's rules and writes the same formula for each peer.

Dervala's rules differ from the usual ones, and a peer given the same characters would
compute something else:
- every operator is left-associative, "^" too: 2^3^2 is (2^3)^2;
- a leading sign belongs to its operand and binds tighter than "^": -x^2 is (-x)^2;
- "--" and "+-" fold before parsing ("x--3" is x+3);
- sign(0) is 1, log and ln are both natural, sec/cosec/cot and the rest are reciprocals.
So the text is parsed into a tree exactly as the engine splits it (the rightmost
operator of the loosest group outside brackets), and each peer gets the tree back with
every operand in brackets and its own names for the functions.
"""

import random

# A tree is a tuple: ("number", text), ("x",), ("pi",), ("e",), ("negate", tree),
# ("call", name, tree) with name "" for a bracketed group, ("operator", char, left, right).

FUNCTIONS = [
    "sin", "cos", "tan", "sec", "cosec", "cot", "sinh", "cosh", "tanh", "sech", "cosech",
    "coth", "asin", "acos", "atan", "asec", "acosec", "acot", "asinh", "acosh", "atanh",
    "asech", "acosech", "acoth", "sqrt", "log10", "log", "ln", "sign", "abs",
]
# The engine matches these in table order; "(" (a bracketed group) comes first.
_PREFIXES = ["("] + [name + "(" for name in FUNCTIONS]


def fold_signs(text):
    """ "--" disappears at the start or after one of "(+-/*^", else becomes "+"; then
    every "+-" loses its "+"."""
    folded = []
    i = 0
    while i < len(text):
        if text.startswith("--", i):
            if not folded or folded[-1] in "(+-/*^":
                i += 2
            else:
                folded.append("+")
                i += 2
            continue
        folded.append(text[i])
        i += 1
    out = []
    for k, c in enumerate(folded):
        if c == "+" and k + 1 < len(folded) and folded[k + 1] == "-":
            continue
        out.append(c)
    return "".join(out)


def normalize(text):
    return fold_signs(text.replace(" ", "").lower())


def find_operator(text):
    """The split: the rightmost "+" or "-" outside brackets that is not a sign (first
    character, or right after "*/^%"), else the rightmost "*" or "/", else "^" or "%"."""
    product = power = -1
    depth = 0
    for k in range(len(text) - 1, -1, -1):
        c = text[k]
        if c == ")":
            depth += 1
        elif c == "(":
            depth -= 1
        elif depth != 0:
            continue
        elif c in "+-":
            if k > 0 and text[k - 1] not in "*/^%":
                return k
        elif c in "*/" and product < 0:
            product = k
        elif c in "^%" and power < 0:
            power = k
    return product if product >= 0 else power


def parse(text):
    return _parse_normal(normalize(text))


def _parse_normal(text):
    split = find_operator(text)
    if split >= 0:
        return ("operator", text[split], _parse_normal(text[:split]),
                _parse_normal(text[split + 1:]))
    sign = 1
    if text[:1] in ("-", "+"):
        sign = -1 if text[0] == "-" else 1
        text = text[1:]
    tree = _parse_leaf(text)
    return ("negate", tree) if sign < 0 else tree


def _parse_leaf(text):
    for prefix in _PREFIXES:
        if text.startswith(prefix):
            if not text.endswith(")"):
                raise ValueError(f"unexpected text after a call: {text!r}")
            inside = text[text.index("(") + 1:text.rindex(")")]
            return ("call", prefix[:-1], _parse_normal(normalize(inside)))
    if text == "x":
        return ("x",)
    if text in ("pi", "e"):
        return (text,)
    if text and all(c.isdigit() or c == "." for c in text) and text.count(".") <= 1:
        return ("number", text)
    raise ValueError(f"not a leaf this translator knows: {text!r}")


class _Peer:
    """How one peer writes constants, a negation, an operator and each function."""

    def __init__(self, constants, power, functions):
        self.constants = constants
        self.power = power
        self.functions = functions

    def write(self, tree):
        kind = tree[0]
        if kind == "number":
            return tree[1]
        if kind in self.constants:
            return self.constants[kind]
        if kind == "negate":
            return f"(-{self.write(tree[1])})"
        if kind == "call":
            inside = self.write(tree[2])
            if tree[1] == "":
                return f"({inside})"
            return self.functions[tree[1]].format(u=inside)
        if kind == "operator":
            if tree[1] == "%":
                raise ValueError("the remainder has no derivative in the peers")
            op = self.power if tree[1] == "^" else tree[1]
            return f"({self.write(tree[2])}{op}{self.write(tree[3])})"
        raise ValueError(f"unknown tree {tree!r}")


def _same_names(names):
    return {name: name + "({u})" for name in names}


_PLAIN = ["sin", "cos", "tan", "sinh", "cosh", "tanh", "asin", "acos", "atan", "asinh",
          "acosh", "atanh", "sqrt"]

# asech, acosech, acoth are the engine's logarithmic forms; for real arguments in their
# domains they equal acosh(1/u), asinh(1/u) and atanh(1/u).
_RECIPROCAL_FORMS = {
    "sec": "(1/cos({u}))", "cosec": "(1/sin({u}))", "cot": "(1/tan({u}))",
    "sech": "(1/cosh({u}))", "cosech": "(1/sinh({u}))", "coth": "(1/tanh({u}))",
    "asec": "acos(1/({u}))", "acosec": "asin(1/({u}))", "acot": "atan(1/({u}))",
    "asech": "acosh(1/({u}))", "acosech": "asinh(1/({u}))", "acoth": "atanh(1/({u}))",
}

# x is a real symbol there (see sympy_diff.py), so Abs differentiates as on the reals.
SYMPY = _Peer(
    {"x": "x", "pi": "pi", "e": "E"}, "**",
    {**_same_names(_PLAIN + ["sec", "cot", "sech", "coth", "asec", "acot", "asech", "acoth"]),
     "cosec": "csc({u})", "cosech": "csch({u})", "acosec": "acsc({u})",
     "acosech": "acsch({u})", "log10": "log({u}, 10)", "log": "log({u})",
     "ln": "log({u})", "abs": "Abs({u})"})

# Neither has a sign with sign(0) = 1 (SymPy's and ginsh's csgn give 0 there), and ginsh
# cannot differentiate its csgn or step: the batch leaves sign out (GENERATED_FUNCTIONS).
GINSH = _Peer(
    {"x": "x", "pi": "Pi", "e": "exp(1)"}, "^",
    {**_same_names(_PLAIN), **_RECIPROCAL_FORMS,
     "log10": "(log({u})/log(10))", "log": "log({u})", "ln": "log({u})",
     "abs": "abs({u})"})

MUPARSER = _Peer(
    {"x": "x", "pi": "_pi", "e": "_e"}, "^",
    {**_same_names(_PLAIN), **_RECIPROCAL_FORMS,
     "log10": "log10({u})", "log": "ln({u})", "ln": "ln({u})", "abs": "abs({u})",
     "sign": "(({u})<0?-1:1)"})


def to_sympy(text):
    return SYMPY.write(parse(text))


def to_ginsh(text):
    return GINSH.write(parse(text))


def to_muparser(text):
    return MUPARSER.write(parse(text))


# The batch draws from every function but sign (see GINSH) and every operator but the
# remainder, which neither peer differentiates.
GENERATED_FUNCTIONS = [""] + [name for name in FUNCTIONS if name != "sign"]
GENERATED_OPERATORS = "+-*/^"
_LEAVES = ["x", "x", "x", "2", "0.5", "-3", "pi", "e"]


def generate(count, seed, depth=3):
    """Random expressions as a user types them, without brackets around operands, like
    the engine benchmark's generator: the same seed gives the same list."""
    rng = random.Random(seed)

    def expression(level):
        choice = rng.randrange(3 if level <= 0 else 10)
        if choice < 3:
            return rng.choice(_LEAVES)
        if choice < 6:
            return rng.choice(GENERATED_FUNCTIONS) + "(" + expression(level - 1) + ")"
        op = rng.choice(GENERATED_OPERATORS)
        return expression(level - 1) + op + expression(level - 1)

    return [expression(depth) for _ in range(count)]


# From SymPy back to Dervala's language, for comparing the length of SymPy's results
# with Dervala's tidy forms. The text is written by the rules the tidy form is written
# by (engine/tidy/tidy_writer.cpp), so that only the forms differ, not the writing: brackets
# only where Dervala's precedence needs them, with (a^b)^c and -(x^2) kept bracketed; a
# positive term first where there is one; factors with negative exponents under one "/";
# a number as a decimal when that is no longer than its fraction.

_SUM, _PRODUCT, _POWER, _ATOM = range(4)

_DERVALA_NAMES = {
    "sin": "sin", "cos": "cos", "tan": "tan", "sec": "sec", "csc": "cosec", "cot": "cot",
    "sinh": "sinh", "cosh": "cosh", "tanh": "tanh", "sech": "sech", "csch": "cosech",
    "coth": "coth", "asin": "asin", "acos": "acos", "atan": "atan", "asec": "asec",
    "acsc": "acosec", "acot": "acot", "asinh": "asinh", "acosh": "acosh", "atanh": "atanh",
    "asech": "asech", "acsch": "acosech", "acoth": "acoth", "log": "ln", "Abs": "abs",
    "sign": "sign",
}


def _decimal_text(numerator, denominator):
    """The decimal form of a fraction, or None when it has none of at most 15 places."""
    places = 0
    scaled = abs(numerator)
    rest = denominator
    while rest != 1:
        for factor, other in ((2, 5), (5, 2)):
            if rest % factor == 0:
                rest //= factor
                scaled *= other
                places += 1
                break
        else:
            return None
    if places > 15:
        return None
    digits = str(scaled).rjust(places + 1, "0")
    text = digits if places == 0 else digits[:-places] + "." + digits[-places:]
    return ("-" if numerator < 0 else "") + text


def _number_text(numerator, denominator):
    fraction = str(numerator) if denominator == 1 else f"{numerator}/{denominator}"
    decimal = _decimal_text(numerator, denominator)
    return decimal if decimal is not None and len(decimal) <= len(fraction) else fraction


class _DervalaWriter:
    def __init__(self, sympy):
        self.sp = sympy

    def write(self, expr):
        """(text, level, leading minus)"""
        sp = self.sp
        if expr.is_Rational:
            text = _number_text(int(expr.p), int(expr.q))
            return text, _PRODUCT if "/" in text else _ATOM, expr < 0
        if expr.is_Float:
            value = float(expr)
            text = (f"{value:f}".rstrip("0").rstrip(".")) or "0"
            return text, _ATOM, value < 0
        if expr == sp.pi:
            return "pi", _ATOM, False
        if expr == sp.E:
            return "e", _ATOM, False
        if expr.is_Symbol:
            return expr.name, _ATOM, False
        if isinstance(expr, sp.exp):
            return self._product(sp.Integer(1), [(sp.E, expr.args[0])])
        if expr.is_Add:
            return self._sum(expr)
        if expr.is_Mul:
            coefficient, rest = expr.as_coeff_Mul()
            factors = [factor.as_base_exp() if not isinstance(factor, sp.exp) else
                       (sp.E, factor.args[0]) for factor in rest.as_ordered_factors()]
            return self._product(coefficient, factors)
        if expr.is_Pow:
            base, exponent = expr.as_base_exp()
            return self._product(sp.Integer(1), [(base, exponent)])
        if isinstance(expr, sp.Function) and type(expr).__name__ in _DERVALA_NAMES:
            if len(expr.args) != 1:
                raise ValueError(f"no Dervala form for {expr}")
            name = _DERVALA_NAMES[type(expr).__name__]
            return f"{name}({self.write(expr.args[0])[0]})", _ATOM, False
        raise ValueError(f"no Dervala form for {expr}")

    def _sum(self, expr):
        terms = list(expr.as_ordered_terms())
        if terms[0].could_extract_minus_sign():
            for k, term in enumerate(terms):
                if not term.could_extract_minus_sign():
                    terms.insert(0, terms.pop(k))
                    break
        text = self.write(terms[0])[0]
        for term in terms[1:]:
            if term.could_extract_minus_sign():
                text += "-" + self.write(-term)[0]
            else:
                text += "+" + self.write(term)[0]
        return text, _SUM, text.startswith("-")

    def _operand(self, expr, needed, sign_allowed):
        text, level, minus = self.write(expr)
        if level < needed or (minus and not sign_allowed):
            return "(" + text + ")"
        return text

    def _piece(self, base, exponent):
        """A factor's text and level; the exponent is not negative."""
        sp = self.sp
        if exponent == 1:
            text, level, minus = self.write(base)
            if level < _POWER or minus:
                return "(" + text + ")", _ATOM
            return text, level
        if exponent == sp.Rational(1, 2):
            return f"sqrt({self.write(base)[0]})", _ATOM
        text, level, _ = self.write(exponent)
        power = text if level == _ATOM else "(" + text + ")"
        return self._operand(base, _ATOM, False) + "^" + power, _POWER

    def _product(self, coefficient, factors):
        sp = self.sp
        top, bottom = [], []
        for base, exponent in factors:
            if exponent.is_Rational and exponent < 0:
                bottom.append(self._piece(base, -exponent))
            else:
                top.append(self._piece(base, exponent))
        coefficient = sp.Rational(coefficient)
        size = abs(coefficient)
        forms = []
        for decimal in (False, True):
            numerator, denominator = list(top), list(bottom)
            if decimal:
                text = _decimal_text(int(size.p), int(size.q))
                if size.q == 1 or text is None:
                    continue
                numerator.insert(0, (text, _ATOM))
            else:
                if size.p != 1:
                    numerator.insert(0, (str(size.p), _ATOM))
                if size.q != 1:
                    denominator.insert(0, (str(size.q), _ATOM))
            forms.append(self._assemble(coefficient < 0, numerator, denominator))
        return min(forms, key=lambda form: len(form[0]))

    @staticmethod
    def _assemble(negative, top, bottom):
        if negative and top and top[0][1] != _ATOM:
            atoms = [k for k, part in enumerate(top) if part[1] == _ATOM]
            if atoms:
                top.insert(0, top.pop(atoms[0]))
            else:
                top[0] = ("(" + top[0][0] + ")", _ATOM)
        text = ("-" if negative else "") + ("*".join(part[0] for part in top) or "1")
        if bottom:
            inner = "*".join(part[0] for part in bottom)
            bracket = len(bottom) > 1 or bottom[0][1] < _POWER
            text += "/" + ("(" + inner + ")" if bracket else inner)
        if len(top) > 1 or bottom:
            level = _PRODUCT
        else:
            level = top[0][1] if top else _ATOM
        return text, level, negative


def to_dervala(expr):
    """A SymPy expression as a text of Dervala's language; ValueError for one that has
    none (a complex number, a piecewise form, a derivative left uncomputed)."""
    import sympy
    if expr.has(sympy.I, sympy.zoo, sympy.nan, sympy.oo, sympy.Derivative, sympy.Subs):
        raise ValueError(f"no Dervala form for {expr}")
    return _DervalaWriter(sympy).write(expr)[0]
