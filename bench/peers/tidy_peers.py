"""make bench-tidy: Dervala's tidy derivatives against SymPy's simplify(diff(f)).

Over generated expressions (translate.generate, the seed of run_peers.py):
1. Length. The tidy derivative (`dervala diff --tidy`, or the result itself where no tidy
   form is shown) against SymPy's simplify(diff(f)) written in Dervala's language by the
   rules the tidy form is written by (translate.to_dervala), in characters without
   blanks, for the first COUNT expressions where Dervala's result has a value, SymPy's
   result has a form in Dervala's language and the two agree at sample points. The same
   against GiNaC's normal(diff(f)) (ginsh), the library a tidy form could have been built
   on, where ginsh is installed.
2. Equivalence. Every tidy form shown is evaluated at points other than the check's own
   (`dervala eval --at`) beside the result; any disagreement is listed. The forms
   withheld are counted by their reason.
3. Speed. `dervala diff --tidy -` and the SymPy process (sympy_tidy.py), each a whole
   process on the same SPEED expressions, in turns; the medians are compared.
Run with a Python that has SymPy (Debian's python3-sympy is /usr/bin/python3's).
"""

import argparse
import collections
import json
import math
import os
import shutil
import statistics
import subprocess
import sys

try:
    import sympy
except ImportError:
    sys.exit(f"bench-tidy: SymPy is missing for {sys.executable} (Debian python3-sympy is "
             "/usr/bin/python3's; PYTHON=... chooses another)")

import translate
from run_peers import SEED, dervala_json, fail, ginsh_per_statement, lines_of, run, write_lines

# Points other than the tidy check's own, for the independent equivalence test.
POINTS = [-2.2, -0.8, 0.4, 0.95, 1.7, 3.9]


def steady(values, nearby):
    """Values that the last digits of x do not move: where rounding cannot hide a fault."""
    return [v if v is not None and w is not None and abs(v - w) <= 1e-9 * max(1.0, abs(v))
            else None for v, w in zip(values, nearby)]


def evaluate(dervala, texts, work, name):
    """Each text's values at POINTS (None where it has none), through `dervala eval`."""
    columns = []
    for point in POINTS:
        exact = dervala_json(dervala, ["eval", "--at", repr(point)], texts, work, name)
        moved = dervala_json(dervala, ["eval", "--at", repr(point * (1 + 1e-12))], texts,
                             work, name)
        columns.append(steady([r["value"] for r in exact], [r["value"] for r in moved]))
    return [list(row) for row in zip(*columns)]


def agree(ours, theirs, tolerance):
    """Whether `theirs` has a value, the same to `tolerance`, wherever `ours` has one, and
    `ours` has one somewhere."""
    compared = 0
    for a, b in zip(ours, theirs):
        if a is None:
            continue
        if b is None or abs(a - b) > tolerance * max(1.0, abs(a), abs(b)):
            return False
        compared += 1
    return compared > 0


def sympy_forms(outputs):
    """SymPy's printed results read back, in Dervala's language; None where there is none."""
    x = sympy.Symbol("x", real=True)
    forms = []
    for text in outputs:
        try:
            forms.append(translate.to_dervala(sympy.sympify(text, locals={"x": x})))
        except (ValueError, TypeError, SyntaxError, sympy.SympifyError):
            forms.append(None)
    return forms


def ginac_forms(ginsh, texts, work):
    """GiNaC's normal(diff(f)) of each text, in Dervala's language; None where there is
    none. ginsh writes powers with "^" and its own names, which SymPy reads as they are
    meant, without evaluating them into SymPy's forms."""
    statements = []
    for text in texts:
        try:
            statements.append(f"normal(diff({translate.to_ginsh(text)},x))")
        except ValueError:
            statements.append("0")
    x = sympy.Symbol("x", real=True)
    names = {"x": x, "Pi": sympy.pi, "abs": sympy.Abs, "csgn": sympy.sign, "exp": sympy.exp,
             "log": sympy.log}
    forms = []
    for output in ginsh_per_statement(ginsh, statements, work, "ginac"):
        try:
            expression = sympy.sympify(output.replace("^", "**"), locals=names, evaluate=False)
            forms.append(translate.to_dervala(expression))
        except (AttributeError, ValueError, TypeError, SyntaxError, sympy.SympifyError):
            forms.append(None)
    return forms


def compare(label, batch, tidy_texts, result_values, forms, values, count):
    """The length of the tidy forms against a peer's forms, printed."""
    skipped = collections.Counter()
    rows = []
    for k, (text, our) in enumerate(batch):
        if len(rows) == count:
            break
        if not any(v is not None for v in result_values[k]):
            skipped["Dervala's result has no value at the points"] += 1
        elif forms[k] is None:
            skipped[f"{label}'s result has no form in Dervala's language"] += 1
        elif not agree(result_values[k], values[k], 1e-5):
            skipped[f"{label}'s result has other values"] += 1
        else:
            rows.append((len(tidy_texts[k]) - len(forms[k]), text, tidy_texts[k], forms[k],
                         "x" in our["result"]))
    print(f"Compared {len(rows)} expressions; left out before reaching them: "
          + (", ".join(f"{n} ({reason})" for reason, n in skipped.items()) or "none"))
    for name, subset in [("all", rows), ("derivative holds x", [r for r in rows if r[4]])]:
        no_longer = sum(1 for r in subset if r[0] <= 0)
        print(f"  {name:<20} {len(subset):>5}: no longer {percent(no_longer, len(subset))}, "
              f"shorter {percent(sum(1 for r in subset if r[0] < 0), len(subset))}, "
              f"equal {percent(sum(1 for r in subset if r[0] == 0), len(subset))}")
    buckets = [("<=-11", -math.inf, -11), ("-10..-6", -10, -6), ("-5..-1", -5, -1), ("0", 0, 0),
               ("1..5", 1, 5), ("6..10", 6, 10), (">=11", 11, math.inf)]
    print(f"  tidy minus {label}: " + "  ".join(
        f"{name}: {sum(1 for r in rows if low <= r[0] <= high)}" for name, low, high in buckets))
    print(f"  median difference {statistics.median(r[0] for r in rows):+}, total characters "
          f"tidy {sum(len(r[2]) for r in rows)}, {label} {sum(len(r[3]) for r in rows)}")
    print("  longest behind:")
    for row in sorted(rows, key=lambda r: -r[0])[:5]:
        print(f"    {row[0]:+d}  {row[1]}\n         tidy  {row[2]}\n         {label} {row[3]}")


def percent(part, whole):
    return f"{100 * part / whole:.1f}%" if whole else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dervala", required=True, help="the command-line program")
    parser.add_argument("--work", required=True, help="a folder for the generated files")
    parser.add_argument("--count", type=int, default=1000, help="expressions for the length")
    parser.add_argument("--speed", type=int, default=5000, help="expressions for the speed")
    parser.add_argument("--runs", type=int, default=11, help="runs of dervala")
    parser.add_argument("--sympy-runs", type=int, default=1,
                        help="runs of SymPy, which takes minutes a run")
    arguments = parser.parse_args()
    os.makedirs(arguments.work, exist_ok=True)
    dervala = arguments.dervala
    python = sys.executable
    sympy_script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sympy_tidy.py")

    # The expressions Dervala differentiates, in the generator's order.
    candidates = translate.generate(max(arguments.count, arguments.speed) * 2, SEED)
    ours = dervala_json(dervala, ["diff", "--tidy"], candidates, arguments.work, "tidy")
    accepted = [(text, our) for text, our in zip(candidates, ours) if not our["failed"]]
    if len(accepted) < arguments.speed:
        fail(f"only {len(accepted)} of {len(candidates)} generated expressions differentiate")
    batch = accepted[:arguments.speed]
    print(f"Dervala: {dervala}\nSymPy {sympy.__version__}: {python} {sympy_script}")
    print(f"Generated {len(candidates)} expressions (seed {SEED}); the first {len(batch)} "
          "that Dervala differentiates are the batch.")

    dervala_file = os.path.join(arguments.work, "batch.txt")
    sympy_file = os.path.join(arguments.work, "batch.sympy")
    write_lines(dervala_file, [text for text, _ in batch])
    write_lines(sympy_file, [translate.to_sympy(text) for text, _ in batch])

    # Speed: whole processes in turns, SymPy's runs spread among Dervala's.
    times = {"dervala": [], "sympy": []}
    sympy_output = os.path.join(arguments.work, "sympy.out")
    for round_number in range(arguments.runs):
        seconds, status, errors = run([dervala, "diff", "--tidy", "-"], dervala_file,
                                      os.path.join(arguments.work, "dervala.out"))
        if status != 0 or errors.strip():
            fail(f"dervala diff --tidy - failed (exit {status}): {errors[-2000:]}")
        times["dervala"].append(seconds)
        if round_number < arguments.sympy_runs:
            print(f"SymPy run {round_number + 1} of {arguments.sympy_runs} ...", flush=True)
            seconds, status, errors = run([python, sympy_script], sympy_file, sympy_output)
            if status != 0:
                fail(f"SymPy failed (exit {status}): {errors[-2000:]}")
            times["sympy"].append(seconds)
    sympy_results = lines_of(sympy_output)
    if len(sympy_results) != len(batch):
        fail(f"SymPy gave {len(sympy_results)} lines for {len(batch)} inputs")

    # Length over the first COUNT expressions that both sides can be compared on.
    forms = sympy_forms(sympy_results)
    results = [our["result"] for _, our in batch]
    shown = [our["tidy"] for _, our in batch]
    tidy_texts = [t if t is not None else r for t, r in zip(shown, results)]
    result_values = evaluate(dervala, results, arguments.work, "results")
    sympy_values = evaluate(dervala, [f if f is not None else "0" for f in forms],
                            arguments.work, "sympy")
    tidy_values = evaluate(dervala, [t if t is not None else "0" for t in shown],
                           arguments.work, "tidy")
    # Equivalence of every shown form in the batch.
    withheld = collections.Counter(our["tidyWithheld"] for _, our in batch if our["tidy"] is None)
    disagreements = [(text, our["result"], our["tidy"]) for k, (text, our) in enumerate(batch)
                     if our["tidy"] is not None and
                     any(v is not None for v in result_values[k]) and
                     not agree(result_values[k], tidy_values[k], 1e-6)]

    print("\n== Length: the tidy derivative against SymPy's simplify(diff(f)) in Dervala's "
          "language, characters")
    compare("SymPy", batch, tidy_texts, result_values, forms, sympy_values, arguments.count)
    ginsh = shutil.which("ginsh")
    if ginsh is None:
        print("\nNo ginsh (Debian ginac-tools): the comparison with GiNaC is left out.")
    else:
        head = batch[:arguments.count * 2]
        ginac = ginac_forms(ginsh, [text for text, _ in head], arguments.work)
        ginac_values = evaluate(dervala, [f if f is not None else "0" for f in ginac],
                                arguments.work, "ginac")
        print("\n== Length: the tidy derivative against GiNaC's normal(diff(f)) (ginsh) in "
              "Dervala's language, characters")
        compare("GiNaC", head, tidy_texts, result_values, ginac, ginac_values, arguments.count)

    shown_count = sum(1 for _, our in batch if our["tidy"] is not None)
    print(f"\n== Equivalence over the {len(batch)} expressions: {shown_count} tidy forms "
          f"shown, {len(disagreements)} disagree with the result at x = "
          f"{', '.join(map(str, POINTS))}")
    for text, result, tidy in disagreements[:20]:
        print(f"    {text}: {result} vs {tidy}")
    print("  withheld: " + (", ".join(f"{n} ({reason})" for reason, n in withheld.items())
                            or "none"))

    ours_time = statistics.median(times["dervala"])
    theirs_time = statistics.median(times["sympy"])
    print(f"\n== Speed: {len(batch)} expressions, whole processes, median wall time of "
          f"{len(times['dervala'])} runs of Dervala and {len(times['sympy'])} of SymPy")
    print(f"  dervala diff --tidy -  {ours_time * 1000:9.1f} ms")
    print(f"  SymPy diff, simplify   {theirs_time * 1000:9.1f} ms")
    print(f"  SymPy / Dervala        {theirs_time / ours_time:9.0f}x")
    print(f"\nCommand: make bench-tidy [DERVALA=path/to/dervala]; measured {dervala}, seed {SEED}")


if __name__ == "__main__":
    main()
