// The page's engine gives the results, listings, explanations, tidy forms and LaTeX of
// `dervala` byte for byte, over the compare corpus, through the functions the page calls.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, test } from 'node:test';
import { gzipSync } from 'node:zlib';

import { corpus, dist, loadPageScript, runDervala } from './support.mjs';

let engine;
let inputs;
before(async () => {
  engine = await loadPageScript().startDervala();
  inputs = corpus();
});

// What `--tidy` writes, from the page's tidy object.
function tidyKeys(tidy) {
  return {
    tidy: tidy.shown ? tidy.text : null,
    tidyNotes: tidy.shown ? tidy.notes : [],
    tidySteps: tidy.shown ? tidy.steps : [],
    tidyWithheld: tidy.shown ? null : tidy.withheld,
  };
}

function expectSame(input, page, cli) {
  assert.deepEqual(page, cli, `input ${JSON.stringify(input)}`);
}

for (const level of ['main', 'all']) {
  test(`differentiation with ${level} steps matches dervala diff`, () => {
    const cli = runDervala(['diff', '--json', `--explain=${level}`, '--tidy', '--latex'], inputs);
    assert.equal(cli.length, inputs.length);
    inputs.forEach((input, k) => {
      const shown = engine.differentiate(input, { explain: level });
      const expected = cli[k];
      const page = {
        result: shown.derivative,
        listing: shown.derivativeListing,
        failed: shown.failed,
        explanationText: shown.explanation,
        latex: shown.syntaxError ? null : shown.derivativeLatex || null,
        notes: shown.notes.map(({ position, message }) => ({ position, message })),
        ...tidyKeys(shown.derivativeTidy),
      };
      const wanted = {
        result: expected.result,
        listing: expected.listing,
        failed: expected.failed,
        explanationText: expected.explanationText,
        latex: expected.latex,
        notes: expected.notes || [],
        tidy: expected.tidy,
        tidyNotes: expected.tidyNotes,
        tidySteps: expected.tidySteps,
        tidyWithheld: expected.tidyWithheld,
      };
      if (shown.syntaxError) {
        wanted.latex = null;
        assert.equal(shown.syntaxError.position, expected.position, input);
      } else {
        page.calculation = shown.calculation;
        page.calculationListing = shown.calculationListing;
        wanted.calculation = expected.calculation;
        wanted.calculationListing = expected.calculationListing;
      }
      expectSame(input, page, wanted);
    });
  });

  test(`calculation with ${level} steps matches dervala calc`, () => {
    const cli = runDervala(['calc', '--json', `--explain=${level}`, '--tidy', '--latex'], inputs);
    inputs.forEach((input, k) => {
      const shown = engine.calculate(input, { explain: level });
      const expected = cli[k];
      expectSame(
        input,
        {
          result: shown.calculation,
          listing: shown.calculationListing,
          failed: shown.calculationFailed,
          explanationText: shown.calculationExplanation,
          latex: shown.syntaxError ? null : shown.calculationLatex || null,
          ...tidyKeys(shown.calculationTidy),
        },
        {
          result: expected.result,
          listing: expected.listing,
          failed: expected.failed,
          explanationText: expected.explanationText,
          latex: shown.syntaxError ? null : expected.latex,
          tidy: expected.tidy,
          tidyNotes: expected.tidyNotes,
          tidySteps: expected.tidySteps,
          tidyWithheld: expected.tidyWithheld,
        },
      );
    });
  });
}

test('the values and failures of a sweep are those of dervala eval --at', () => {
  const expressions = inputs.filter((input) => engine.checkInput(input) === null).slice(0, 300);
  const xs = [-2, 1.5];
  for (const x of xs) {
    const cli = runDervala(['eval', '--json', '--at', String(x)], expressions);
    expressions.forEach((expression, k) => {
      const sweep = engine.prepareSweep(expression, 32);
      const { values, codes } = sweep.evaluate(new Float64Array([x]));
      sweep.free();
      const expected = cli[k];
      if (expected.failed && expected.result === 'Overflow') {
        // eval refuses a value that is not finite; the sweep gives it as it is.
        assert.ok(codes[0] === 0 && !Number.isFinite(values[0]), expression);
      } else if (expected.failed) {
        assert.ok(codes[0] < 0 && Number.isNaN(values[0]), expression);
        assert.equal(engine.errorText(codes[0]), expected.result, expression);
      } else {
        assert.equal(codes[0], 0, expression);
        // The C library's functions (atan, exp, ...) are the browser build's own, which
        // may round the last bit otherwise than the native one's.
        const close = Math.abs(values[0] - expected.value) <= 4 * Number.EPSILON * Math.abs(expected.value);
        assert.ok(close, `${expression}: ${values[0]} against ${expected.value}`);
      }
    });
  }
});

test('nesting deeper than the browser stack allows fails with the engine message', () => {
  const nested = (depth) => '('.repeat(depth) + 'x' + ')'.repeat(depth);
  assert.equal(engine.differentiate(nested(900)).derivative, '1');
  for (const text of [nested(1500), 'sin('.repeat(15000) + 'x' + ')'.repeat(15000)]) {
    const shown = engine.differentiate(text);
    assert.equal(shown.calculation, 'Expression nested too deeply');
    assert.equal(shown.failed, true);
  }
  // The engine still answers afterwards.
  assert.equal(engine.differentiate('x^2').derivative, '2*x');
});

test('the page is three files within its bounds: 1.5 MB, 500 kB compressed', () => {
  assert.deepEqual(readdirSync(dist).sort(), ['dervala.js', 'dervala.wasm', 'index.html']);
  const files = readdirSync(dist).map((file) => readFileSync(join(dist, file)));
  const size = files.reduce((sum, file) => sum + file.length, 0);
  const compressed = files.reduce((sum, file) => sum + gzipSync(file, { level: 9 }).length, 0);
  assert.ok(size <= 1_500_000, `${size} bytes`);
  assert.ok(compressed <= 500_000, `${compressed} bytes compressed`);
});
