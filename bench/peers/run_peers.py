"""make bench-peers: Dervala against GiNaC's ginsh, SymPy and muparser on the same formulas.

1. Batch differentiation: generated expressions (a fixed seed), at each size, through
   `dervala diff -`, ginsh and SymPy, each a whole process reading a file. The programs
   take turns, run after run, and the median wall time of each is compared. Two
   generators make the batches: the project's own (translate.generate) and one written
   apart, in another style (outside_generator.py), so that no figure rests on inputs that
   one author chose.
2. Per-point evaluation: muparser_comparison (Google Benchmark) on POINT_FORMULAS: one
   point at a time, the sweep over the plot's columns, muparser, the formulas as C++.

Every formula goes to the peers through translate.py, and a sample of them is evaluated
by each program at a few x before anything is timed: a disagreement stops the run.
Run with a Python that has SymPy (Debian's python3-sympy is /usr/bin/python3's).
"""

import argparse
import cmath
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import time

try:
    import sympy
except ImportError:
    sys.exit(f"bench-peers: SymPy is missing for {sys.executable} (Debian python3-sympy is "
             "/usr/bin/python3's; PYTHON=... chooses another)")

import outside_generator
import translate

SEED = 20240601
# The plot's formulas: the window's default inputs, what users plot most, and every
# function family once.
POINT_FORMULAS = [
    "sin(10*x)", "sign(cos(x))", "log(x)", "x^sin(x)", "sin(x)/x",
    "x^2-3*x+1", "-x^2+2^x/1000", "sqrt(abs(x))*cos(x)", "e^(-x^2/10)", "tan(x)",
    "sec(x)+cosec(x)", "cot(x/3)", "sinh(x/5)-cosh(x/5)", "tanh(x)*sech(x)*coth(x)",
    "atan(x)+asin(x/21)+acos(x/21)", "acot(x)*asec(x)", "asinh(x)-acosh(abs(x)+1)",
    "atanh(x/21)+acoth(x)", "log10(x^2+1)+ln(abs(x)+2)", "x^3/(x^2+1)-2^-x^2",
]
CHECK_POINTS = [0.7, -1.3, 2.9]
# What a peer prints for a derivative that it does not know: it has not computed it.
UNEVALUATED = {"ginsh": "D[", "sympy": "Derivative("}
CHECK_SAMPLE = 300


def fail(message):
    print(f"bench-peers: {message}", file=sys.stderr)
    sys.exit(1)


def lines_of(path):
    with open(path, encoding="utf-8") as file:
        return file.read().splitlines()


def write_lines(path, lines):
    with open(path, "w", encoding="utf-8") as file:
        file.writelines(line + "\n" for line in lines)


def run(command, stdin_path, stdout_path):
    """Runs a whole process on a file; returns (seconds, exit status, stderr text)."""
    with open(stdin_path, "rb") as stdin, open(stdout_path, "wb") as stdout:
        start = time.perf_counter()
        process = subprocess.run(command, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
    return seconds, process.returncode, process.stderr.decode(errors="replace")


def ginsh_input(ginsh_lines):
    # x must be real there too, or abs(x) differentiates through conjugate(x).
    return ["real_symbols;"] + ginsh_lines


# ginsh prints errors on standard error and nothing on standard output: a marker after
# every statement tells which statement gave which output.
GINSH_MARKER = "314159271828"


def ginsh_per_statement(ginsh, statements, work, name):
    path = os.path.join(work, name + ".ginsh")
    write_lines(path, ginsh_input([f"{s}; {GINSH_MARKER};" for s in statements]))
    with open(path, "rb") as stdin:
        process = subprocess.run([ginsh], stdin=stdin, capture_output=True, text=True)
    outputs, current = [], []
    for line in process.stdout.splitlines():
        if line == GINSH_MARKER:
            outputs.append(current[0] if len(current) == 1 else None)
            current = []
        else:
            current.append(line)
    if len(outputs) != len(statements):
        fail(f"ginsh answered {len(outputs)} of {len(statements)} statements in {path}")
    return outputs


def dervala_json(dervala, command, lines, work, name):
    path = os.path.join(work, name + ".dervala")
    write_lines(path, lines)
    with open(path, "rb") as stdin:
        process = subprocess.run([dervala, *command, "--json", "-"], stdin=stdin,
                                 capture_output=True, text=True)
    results = [json.loads(line) for line in process.stdout.splitlines()]
    if len(results) != len(lines):
        fail(f"{dervala} {' '.join(command)} gave {len(results)} results for {len(lines)} "
             f"lines of {path}")
    return results


# The generators of the batches, by name.
GENERATORS = {"project": translate.generate, "outside": outside_generator.generate}


def accepted_expressions(dervala, ginsh, count, work, generator):
    """The first `count` generated expressions that Dervala and ginsh differentiate: the
    generator also makes inputs such as asin(2) or 1/(2-2), which they refuse in
    different ways, and a refusal is no derivative to time. SymPy refuses none of them
    (a refusal there would stop the timed runs)."""
    candidates = GENERATORS[generator](count * 2, SEED)
    ours = dervala_json(dervala, ["diff"], candidates, work, "candidates")
    theirs = ginsh_per_statement(
        ginsh, [f"diff({translate.to_ginsh(text)},x)" for text in candidates], work,
        "candidates")
    accepted = [text for text, our, their in zip(candidates, ours, theirs)
                if not our["failed"] and their is not None]
    if len(accepted) < count:
        fail(f"only {len(accepted)} of {len(candidates)} generated expressions are accepted")
    print(f"The {generator} generator made {len(candidates)} expressions (seed {SEED}), "
          f"{len(accepted)} differentiated by Dervala and ginsh: the first {count} are the "
          "batch.")
    return accepted[:count]


def close(a, b):
    return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))


def check_translation(dervala, ginsh, expressions, work):
    """Evaluates a sample at CHECK_POINTS in Dervala, SymPy and ginsh; stops the run when
    a peer gives another value where Dervala gives one."""
    step = max(1, len(expressions) // CHECK_SAMPLE)
    sample = expressions[::step][:CHECK_SAMPLE]
    x = sympy.Symbol("x", real=True)
    sympy_forms = [sympy.sympify(translate.to_sympy(text), locals={"x": x}) for text in sample]
    compared = 0
    disagreements = []
    for point in CHECK_POINTS:
        ours = dervala_json(dervala, ["eval", "--at", repr(point)], sample, work, "check")
        ginsh_values = ginsh_per_statement(
            ginsh, [f"evalf(subs({translate.to_ginsh(text)},x=={point!r}))" for text in sample],
            work, "check")
        for text, our, form, ginsh_value in zip(sample, ours, sympy_forms, ginsh_values):
            if our["failed"] or our["value"] is None:
                continue
            value = our["value"]
            try:
                sympy_value = complex(form.subs(x, sympy.Float(point)).evalf(30))
            except TypeError:  # an infinity of no direction
                sympy_value = cmath.nan
            try:
                ginsh_number = complex(ginsh_value.replace("*I", "j").replace("E", "e"))
            except (AttributeError, ValueError):
                ginsh_number = cmath.nan
            for peer, theirs in (("SymPy", sympy_value), ("ginsh", ginsh_number)):
                if abs(theirs.imag) > 1e-12 * max(1.0, abs(theirs)) or not (
                        math.isfinite(theirs.real) and close(value, theirs.real)):
                    disagreements.append(f"  {text} at x={point}: dervala {value}, "
                                         f"{peer} {theirs}")
            compared += 1
    if disagreements:
        fail("the translation changes the meaning:\n" + "\n".join(disagreements[:20]))
    if compared < len(sample):
        fail(f"only {compared} values compared over {len(sample)} expressions")
    print(f"Translation checked: {len(sample)} expressions at x = "
          f"{', '.join(map(str, CHECK_POINTS))}, {compared} values, Dervala = SymPy = ginsh.")


def write_batch_files(expressions, work, name):
    files = {"dervala": os.path.join(work, name + ".txt"),
             "ginsh": os.path.join(work, name + ".ginsh"),
             "sympy": os.path.join(work, name + ".sympy")}
    write_lines(files["dervala"], expressions)
    write_lines(files["ginsh"],
                ginsh_input([f"diff({translate.to_ginsh(text)},x);" for text in expressions]))
    write_lines(files["sympy"], [translate.to_sympy(text) for text in expressions])
    return files


def time_programs(programs, files, count, runs, slow_runs, work):
    """Median wall seconds per program. The programs take turns, each round starting with
    the next one, so that a slow spell of the machine falls on all of them."""
    times = {name: [] for name in programs}
    names = list(programs)
    for round_number in range(runs):
        order = names[round_number % len(names):] + names[:round_number % len(names)]
        for name in order:
            if name in slow_runs and round_number >= slow_runs[name]:
                continue
            output = os.path.join(work, name + ".out")
            seconds, status, errors = run(programs[name], files[name], output)
            produced = lines_of(output)
            if status != 0 or len(produced) != count or errors.strip():
                fail(f"{name} gave {len(produced)} lines for {count} inputs (exit {status}) "
                     f"on {files[name]}\n{errors[-2000:]}")
            unknown = [line for line in produced if UNEVALUATED.get(name, "\n") in line]
            if unknown:
                fail(f"{name} left {len(unknown)} derivatives uncomputed, such as {unknown[0]}")
            times[name].append(seconds)
    return {name: statistics.median(values) for name, values in times.items()}


def point_comparison(program, work):
    path = os.path.join(work, "point_formulas.tsv")
    write_lines(path, [f"{text}\t{translate.to_muparser(text)}" for text in POINT_FORMULAS])
    report = os.path.join(work, "point_formulas.json")
    process = subprocess.run([program, path, f"--benchmark_out={report}",
                              "--benchmark_out_format=json"])
    if process.returncode != 0:
        fail(f"{program} failed (exit {process.returncode})")
    with open(report, encoding="utf-8") as file:
        # Microseconds per 1,000 points: nanoseconds per point.
        timings = {b["name"]: b["real_time"] for b in json.load(file)["benchmarks"]}
    rows = []
    for k, text in enumerate(POINT_FORMULAS):
        theirs = timings[f"muparser/{k}"]
        native = timings.get(f"native/{k}")
        rows.append((text, timings[f"PointEvaluator/{k}"] / theirs,
                     timings[f"Sweep/{k}"] / theirs,
                     timings[f"Sweep/{k}"] / native if native else None, theirs))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dervala", required=True, help="the command-line program")
    parser.add_argument("--points", help="the muparser_comparison program")
    parser.add_argument("--work", required=True, help="a folder for the generated files")
    parser.add_argument("--sizes", default="500,5000")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--sympy-runs", type=int, default=5,
                        help="SymPy takes seconds a run; its ratio is far from noise")
    arguments = parser.parse_args()

    ginsh = shutil.which("ginsh")
    if ginsh is None:
        fail("ginsh is missing (Debian ginac-tools): run scripts/install-peer-deps.sh")
    if not os.access(arguments.dervala, os.X_OK):
        fail(f"no program at {arguments.dervala}: build it, or give DERVALA=PATH")
    if arguments.points and not os.access(arguments.points, os.X_OK):
        fail(f"no {arguments.points}: is muparser installed (libmuparser-dev)?")
    os.makedirs(arguments.work, exist_ok=True)
    sizes = [int(size) for size in arguments.sizes.split(",")]
    python = sys.executable
    sympy_script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sympy_diff.py")
    programs = {"dervala": [arguments.dervala, "diff", "-"], "ginsh": [ginsh],
                "sympy": [python, sympy_script]}

    print(f"Dervala: {arguments.dervala}\nginsh: {ginsh}\nSymPy {sympy.__version__}: "
          f"{python} {sympy_script}")
    slow = {"sympy": arguments.sympy_runs}
    start_files = write_batch_files(["x"], arguments.work, "start")
    start = time_programs(programs, start_files, 1, arguments.runs, {}, arguments.work)
    batches = {}
    for generator in GENERATORS:
        expressions = accepted_expressions(arguments.dervala, ginsh, max(sizes),
                                           arguments.work, generator)
        check_translation(arguments.dervala, ginsh, expressions, arguments.work)
        for size in sizes:
            name = "batch" if generator == "project" else f"{generator}-batch"
            files = write_batch_files(expressions[:size], arguments.work, f"{name}{size}")
            print(f"Timing {size} expressions of the {generator} generator: {arguments.runs} "
                  f"runs of dervala and ginsh, {min(arguments.runs, arguments.sympy_runs)} of "
                  "SymPy ...", flush=True)
            batches[(generator, size)] = time_programs(programs, files, size, arguments.runs,
                                                       slow, arguments.work)
    points = point_comparison(arguments.points, arguments.work) if arguments.points else None

    print("\n== Batch differentiation: whole processes on one file, median wall time")
    print(f"{'input':<30}{'dervala':>11}{'ginsh':>11}{'SymPy':>11}"
          f"{'ginsh/dervala':>15}{'SymPy/dervala':>15}")
    for label, medians in [("start-up (1 input)", start)] + [
            (f"{size} expressions, {generator}", batches[(generator, size)])
            for generator in GENERATORS for size in sizes]:
        print(f"{label:<30}" + "".join(f"{medians[n] * 1000:>9.1f}ms" for n in programs)
              + f"{medians['ginsh'] / medians['dervala']:>14.2f}x"
              f"{medians['sympy'] / medians['dervala']:>14.0f}x")
    print("A ratio above 1 means Dervala is that many times faster.")
    if points:
        print("\n== The plot's columns (32 decimals), 1,920 x across -20..20: time per point "
              "relative to muparser's Eval, and the sweep's relative to the formula as C++")
        print(f"{'formula':<34}{'point':>9}{'sweep':>9}{'sweep/native':>14}"
              f"{'muparser/point':>16}")
        for text, point, sweep, native, theirs in points:
            native_text = f"{native:>13.2f}x" if native else f"{'-':>14}"
            print(f"{text:<34}{point:>8.2f}x{sweep:>8.2f}x{native_text}{theirs:>13.1f}ns")
        natives = [r[3] for r in points if r[3]]
        print(f"{'median over ' + str(len(points)):<34}"
              f"{statistics.median(r[1] for r in points):>8.2f}x"
              f"{statistics.median(r[2] for r in points):>8.2f}x"
              + (f"{statistics.median(natives):>13.2f}x" if natives else ""))
        print("point: PointEvaluator::EvaluateAt per column; sweep: one EvaluateSweep over "
              "all columns. Below 1 Dervala takes less time than muparser.")
    print(f"\nCommand: make bench-peers [DERVALA=path/to/dervala] [RUNS={arguments.runs}]; "
          f"measured {arguments.dervala}, seed {SEED}")


if __name__ == "__main__":
    main()
