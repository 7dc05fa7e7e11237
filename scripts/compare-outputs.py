#!/usr/bin/env python3
"""Runs two builds of dervala over one generated corpus and reports every output that differs.

    scripts/compare-outputs.py BEFORE AFTER [--count N] [--seed S]

Every command (calc, diff, eval, eval --at, simplify) with every option set that applies
(--steps, --json, --no-simplify, --no-calculate) reads the whole corpus from standard
input; standard output and the exit status must be the same byte for byte. A list of
usage errors, help and odd arguments is run too, each alone, and compared on standard
output, standard error and exit status. Inputs whose
result is a limit message ("Expression too long", "Expression nested too deeply") in the
first build are left out: those are the inputs a faster engine may now answer. So are the
texts that the second build refuses as no expression (its JSON gives them a "position"):
those get a message now where they got a made-up result before.
"""

import argparse
import json
import random
import subprocess
import sys

FUNCTIONS = ["sin", "cos", "tan", "sec", "cosec", "cot", "sinh", "cosh", "tanh", "sech",
             "cosech", "coth", "asin", "acos", "atan", "asec", "acosec", "acot", "asinh",
             "acosh", "atanh", "asech", "acosech", "acoth", "sqrt", "log10", "log", "ln",
             "sign", "abs"]
LEAVES = ["x", "x", "x", "2", "3", "0.5", "-3", "pi", "e", "1", "0", "-x", "10", ".5", "1.5"]
# Spellings the language reads in its own way: names, juxtaposition, sign runs, blanks,
# upper case, unbalanced brackets, characters that mean nothing.
ODD = ["y", "2x", "xx", "sinx", "X", " x ", "--x", "-+x", "x%2", "1e300", "()", "(", ")",
       "sin(", "2*", "*2", "f(x)", ",", "=", "", ".", "1.2.3", "\t", "é"]
OPERATORS = ["+", "-", "*", "/", "^", "%", "*-", "^-", "--", "+-"]
LIMIT_MESSAGES = (b"Expression too long", b"Expression nested too deeply")


def expression(rng, depth):
    choice = rng.randrange(100)
    if depth <= 0 or choice < 25:
        return rng.choice(ODD) if rng.randrange(12) == 0 else rng.choice(LEAVES)
    if choice < 50:
        return rng.choice(FUNCTIONS) + "(" + expression(rng, depth - 1) + ")"
    if choice < 55:
        return "-" + expression(rng, depth - 1)
    if choice < 62:
        return "(" + expression(rng, depth - 1) + ")"
    return expression(rng, depth - 1) + rng.choice(OPERATORS) + expression(rng, depth - 1)


def corpus(count, seed):
    rng = random.Random(seed)
    lines = [expression(rng, rng.randrange(1, 5)) for _ in range(count)]
    # Results of the engine fed back in, as scripts do with calc's output.
    lines += ["((x^2)+1)", "2*x^1*1", "(-x)^2", "x^sin(x)*(cos(x)*ln(x)+sin(x)/x)",
              "x+" * 150 + "x", "(" * 210 + "x" + ")" * 210, "x*" * 60 + "x"]
    return lines


RUNS = [
    ["calc"], ["calc", "--steps"], ["calc", "--json"], ["calc", "--no-simplify", "--steps"],
    ["diff"], ["diff", "--steps"], ["diff", "--json"], ["diff", "--no-calculate", "--steps"],
    ["diff", "--no-simplify", "--json"], ["diff", "--no-calculate", "--no-simplify"],
    ["eval"], ["eval", "--json"], ["eval", "--at", "1.5"], ["eval", "--at", "-2", "--json"],
    ["simplify"], ["simplify", "--json"],
]


# Usage errors, help and the odd argument: each run alone, without input, and compared
# on standard output, standard error and exit status.
USAGE = [
    ["--help"], ["-h"], ["--help-all"], ["-?"], ["--version"], ["-v"], ["--bogus"],
    ["--json"], ["frobnicate"], ["frobnicate", "x"], ["--bogus", "calc", "x"], ["calc"],
    ["calc", "--steps"], ["calc", "--at", "2", "x"], ["calc", "--at=2", "x"],
    ["eval", "x", "--at"], ["eval", "x", "--at", "two"], ["eval", "x", "--at", "1.5.2"],
    ["eval", "x", "--at", "1e999"], ["eval", "x", "--at", " 1"], ["eval", "x", "--at", "PI"],
    ["eval", "x", "--at", "-e"], ["eval", "x", "--at=-3"], ["eval", "x", "--at", "1", "--at", "2"],
    ["simplify", "--steps", "x"], ["eval", "--no-simplify", "x"], ["calc", "--no-calculate", "x"],
    ["eval", "--explain", "x"], ["simplify", "--latex", "x"], ["calc", "--explain=1", "x"],
    ["calc", "--steps=", "x"], ["calc", "--json=1", "x"], ["calc", "--bogus=1", "x"],
    ["calc", "--a", "--b", "x"], ["calc", "-x^2"], ["calc", "-", "--", "-x"],
    ["calc", "--", "--steps"], ["calc", "x", "--steps", "--steps"], ["--steps", "calc", "x"],
    ["eval", "--steps", "--explain", "x"], ["eval", "--at", "two"], ["eval"],
    ["calc", "--derivative", "x"], ["calc", "--output", "a.png", "x"], ["diff", "--size=2x2", "x"],
    ["plot"], ["plot", "x"], ["plot", "x", "y", "--output", "/nonexistent/a.png"],
    ["plot", "x", "--output"], ["plot", "x", "--output", "a.txt"],
    ["plot", "x", "--output", "/nonexistent/a.png", "--size", "0x10"],
    ["plot", "x", "--output", "/nonexistent/a.png", "--size", "20"],
    ["plot", "x", "--output", "/nonexistent/a.png", "--size", "8193x10"],
    ["plot", "x", "--output", "/nonexistent/a.png", "--colour"],
    ["plot", "x", "--output", "/nonexistent/a.png", "--steps"],
    ["plot", "x", "--json", "--output", "/nonexistent/a.png"],
    ["plot", "sin(", "--output", "/nonexistent/a.png"], ["plot", "--help"],
    ["plot", "x", "--derivative=1", "--output", "/nonexistent/a.png"],
    ["plot", "x", "--size", "10x10"], ["--version", "--bogus"], ["--help", "--bogus"],
    ["--help", "frobnicate"], ["calc", "--help"], ["-h", "eval", "x", "--at", "two"],
]


def run_alone(program, arguments):
    done = subprocess.run([program] + arguments, input=b"", capture_output=True, timeout=60)
    # The program's own name stands in its help.
    return (done.returncode, done.stdout.replace(program.encode(), b"PROGRAM"),
            done.stderr.replace(program.encode(), b"PROGRAM"))


def is_no_expression(json_line):
    """Whether the object says where the text goes wrong: a "position" of its own (a note
    inside "notes" has one too, and says nothing of the kind)."""
    return bool(json_line) and "position" in json.loads(json_line)


def run(program, arguments, lines):
    text = "".join(line + "\n" for line in lines).encode("utf-8", "surrogateescape")
    done = subprocess.run([program] + arguments + ["-"], input=text, capture_output=True,
                          timeout=600)
    return done.returncode, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--count", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=20261222)
    args = parser.parse_args()

    lines = corpus(args.count, args.seed)
    # Leave out what the first build answers with a limit; JSON gives one line per input.
    answers = run(args.before, ["diff", "--json"], lines)[1].split(b"\n")
    refused = run(args.after, ["calc", "--json"], lines)[1].split(b"\n")
    kept = [line for line, answer, check in zip(lines, answers, refused)
            if not any(message in answer for message in LIMIT_MESSAGES)
            and not is_no_expression(check)]
    differing = 0
    for arguments in RUNS:
        before = run(args.before, arguments, kept)
        after = run(args.after, arguments, kept)
        if before == after:
            continue
        differing += 1
        print("differs: dervala " + " ".join(arguments) + " -", file=sys.stderr)
        if before[0] != after[0]:
            print(f"  exit status {before[0]} before, {after[0]} after", file=sys.stderr)
        old, new = before[1].split(b"\n"), after[1].split(b"\n")
        for k, (a, b) in enumerate(zip(old, new)):
            if a != b:
                print(f"  line {k + 1}:\n    before {a[:300]!r}\n    after  {b[:300]!r}",
                      file=sys.stderr)
                break
        else:
            print(f"  {len(old)} lines before, {len(new)} after", file=sys.stderr)
    usage_differing = 0
    for arguments in USAGE:
        before = run_alone(args.before, arguments)
        after = run_alone(args.after, arguments)
        if before == after:
            continue
        usage_differing += 1
        print("differs: dervala " + " ".join(arguments), file=sys.stderr)
        for name, a, b in zip(("status", "stdout", "stderr"), before, after):
            if a != b:
                print(f"  {name}:\n    before {a!r:.400}\n    after  {b!r:.400}", file=sys.stderr)
    print(f"{len(kept)} inputs ({len(lines) - len(kept)} left out: a limit message, or no expression), "
          f"{len(RUNS)} runs, {differing} differing; "
          f"{len(USAGE)} usage cases, {usage_differing} differing")
    differing += usage_differing
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
