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
