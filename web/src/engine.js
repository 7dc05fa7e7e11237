// The engine as the page and its tests use it: startDervala() resolves to an object whose
// functions return what the window shows, as plain objects of texts. Runs in a browser
// and in Node alike.
'use strict';

// The .wasm's bytes from the copy in this script, which the bundle deflated: a page opened
// as a local file may not read the .wasm beside it.
async function dervalaEmbeddedWasm() {
  const text = atob(dervalaWasmDeflated);
  const bytes = new Uint8Array(text.length);
  for (let k = 0; k < text.length; ++k) {
    bytes[k] = text.charCodeAt(k);
  }
  const inflated = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
  return new Uint8Array(await new Response(inflated).arrayBuffer());
}

// Whether this browser runs WebAssembly at all: some turn it off by policy.
function dervalaHasWebAssembly() {
  try {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      return false;
    }
    const empty = new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]);
    return new WebAssembly.Module(empty) instanceof WebAssembly.Module;
  } catch (error) {
    return false;
  }
}

// A browser compiles WebAssembly quickly first, then fully in the background once a function
// has run a while: typical inputs run in short turns while the page waits set that going,
// so that the first input does not run slowly.
function dervalaWarmUpBatch() {
  const shapes = ['sin(X)', 'cos(X)^2', 'tan(X)/X', 'e^(X)*X', 'ln(X+2)', 'sqrt(X^2+1)',
    'X^3-2*X', '(X-1)/(X+1)', 'atan(X)', 'sinh(X)*cosh(X)', 'X^sin(X)', 'abs(X)+sign(X)',
    'log10(X)', '1/X^2', 'asin(X/3)', '3*X^2+4*X-5'];
  const insides = ['x', '2*x', 'x^2', '(x+1)', 'sin(x)', '-x', '3.5*x-1', 'e^x'];
  const lines = [];
  for (const inside of insides) {
    for (const shape of shapes) {
      lines.push(shape.replaceAll('X', inside) + '\n');
    }
  }
  return lines.join('');
}

async function startDervala() {
  if (!dervalaHasWebAssembly()) {
    throw new Error('WebAssembly is not available');
  }
  const settings = {};
  if (typeof location === 'object' && location.protocol === 'file:') {
    settings.wasmBinary = await dervalaEmbeddedWasm();
  }
  const dervala = await createDervala(settings);
  const engine = new dervala.PageEngine();
  // The warm-up stops at the first call of the page's own.
  let called = false;
  const calling = (work) => (...args) => {
    called = true;
    return work(...args);
  };
  return {
    // Runs `now` warm-up batches at once, then `rounds` more, one a turn of the event loop,
    // until the page calls.
    warmUp: (now, rounds) => {
      const batch = dervalaWarmUpBatch();
      for (let k = 0; k < now; ++k) {
        engine.differentiateLines(batch);
      }
      const turn = () => {
        if (called || rounds-- <= 0) {
          return;
        }
        engine.differentiateLines(batch);
        setTimeout(turn, 0);
      };
      setTimeout(turn, 0);
    },
    // What "Differentiate" shows for `text`. `wanted`: {listings, tidy, typeset: true or
    // false; explain: 'main', 'all' or 'none'}, each on unless said otherwise.
    differentiate: calling((text, wanted = {}) => engine.differentiate(text, wanted)),
    // `dervala diff -` of a text of one expression a line: the derivatives, or the
    // messages, a line each, made without a call per line.
    differentiateLines: calling((text) => engine.differentiateLines(text)),
    // What "Draw" shows beside the plot: the calculation, its listing, explanation, tidy form.
    calculate: calling((text, wanted = {}) => engine.calculate(text, wanted)),
    // The syntax check's fault of `text`, {code, position, message}, or null.
    checkInput: (text) => engine.checkInput(text),
    // Where the language reads `text` otherwise than a person would: [{position, message, line}].
    notes: (text) => engine.notes(text),
    helpText: () => dervala.helpText(),
    errorText: (code) => dervala.errorText(code),
    // MathML and LaTeX of a result, an explanation's "d(E)" and "u′" included; '' for no
    // expression.
    mathMlOf: (text) => dervala.mathMlOf(text),
    latexOf: (text) => dervala.latexOf(text),
    // An expression prepared for many x, as the plot evaluates it, x written with
    // `decimals` decimals: evaluate(Float64Array xs) gives {values: Float64Array, codes:
    // Int32Array} (NaN and a negative code where a point fails). Call free() when done.
    prepareSweep: (expression, decimals) => {
      const sweep = new dervala.Sweep(expression, decimals);
      return { evaluate: (xs) => sweep.evaluate(xs), free: () => sweep.delete() };
    },
    // The plot's view (web/src/page_plot.cpp): the curves, the range and the size, laid
    // out for a canvas by one render() call. Call delete() when done.
    createPlotView: () => new dervala.PagePlot(),
  };
}

if (typeof module === 'object' && module.exports) {
  module.exports = { startDervala, dervalaHasWebAssembly };
}
