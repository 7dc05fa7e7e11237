"""A second generator of batch inputs, written apart from the project's own (translate.py
generate) and in another style, as a harness from outside would write one: formulas of the
kind a calculus exercise has, built from a grammar of sums, products, quotients and powers
with a budget of nodes instead of a depth, written with blanks around "+" and "-",
integer and decimal coefficients, integer powers of bracketed sums, and chains of
functions. The peers get the same formulas through translate.py, so the ratios of the two
batches compare the same programs on inputs that neither generator's author chose for the
other."""

import random

# The functions both peers differentiate (ginsh has no sign with sign(0) = 1).
_FUNCTIONS = ["sin", "cos", "tan", "sec", "cosec", "cot", "sinh", "cosh", "tanh", "sech",
              "cosech", "coth", "asin", "acos", "atan", "asec", "acosec", "acot", "asinh",
              "acosh", "atanh", "asech", "acosech", "acoth", "sqrt", "log10", "log", "ln",
              "abs"]
_COEFFICIENTS = ["2", "3", "4", "5", "7", "10", "0.5", "1.5", "2.25", "0.1"]


class _Grammar:
    def __init__(self, rng):
        self.rng = rng

    def pick(self, weighted):
        """One of {choice: weight}."""
        total = sum(weighted.values())
        point = self.rng.uniform(0, total)
        for choice, weight in weighted.items():
            point -= weight
            if point <= 0:
                return choice
        return choice

    def expression(self, budget):
        """A sum of terms, as people write one: blanks around its operators."""
        terms = [self.term(budget // 2)]
        while budget > 6 and len(terms) < 4 and self.rng.random() < 0.55:
            terms.append(self.term(budget // 3))
            budget -= 3
        text = terms[0]
        for term in terms[1:]:
            text += self.rng.choice([" + ", " - "]) + term
        return text

    def term(self, budget):
        kind = self.pick({"monomial": 4, "call": 5, "product": 3, "quotient": 2,
                          "power": 2, "exponential": 1} if budget > 2 else
                         {"monomial": 3, "call": 1})
        if kind == "monomial":
            exponent = self.rng.choice(["", "", "^2", "^3", "^4"])
            coefficient = self.rng.choice(["", ""] + _COEFFICIENTS)
            return (coefficient + "*" if coefficient else "") + "x" + exponent
        if kind == "call":
            return self.call(budget - 1)
        if kind == "product":
            return self.factor(budget // 2) + "*" + self.factor(budget // 2)
        if kind == "quotient":
            return self.factor(budget // 2) + "/(" + self.expression(budget // 2) + ")"
        if kind == "power":
            return "(" + self.expression(budget - 2) + ")^" + self.rng.choice(["2", "3", "-1"])
        return "e^(" + self.inner(budget - 1) + ")"

    def factor(self, budget):
        if budget <= 1 or self.rng.random() < 0.3:
            return self.rng.choice(["x", "x", "x^2"] + _COEFFICIENTS[:4])
        return self.call(budget - 1)

    def call(self, budget):
        return self.rng.choice(_FUNCTIONS) + "(" + self.inner(budget) + ")"

    def inner(self, budget):
        """The argument of a function: mostly linear, sometimes a whole expression."""
        kind = self.pick({"x": 3, "linear": 4, "nested": 2 if budget > 3 else 0,
                          "expression": 2 if budget > 4 else 0})
        if kind == "x":
            return "x"
        if kind == "linear":
            return (self.rng.choice(_COEFFICIENTS) + "*x " + self.rng.choice(["+", "-"]) + " "
                    + self.rng.choice(_COEFFICIENTS))
        if kind == "nested":
            return self.call(budget - 1)
        return self.expression(budget - 1)


def generate(count, seed, budget=16):
    """`count` formulas; the same seed gives the same list."""
    grammar = _Grammar(random.Random(seed))
    return [grammar.expression(grammar.rng.randint(budget // 2, budget)) for _ in range(count)]
