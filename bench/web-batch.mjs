// The page's engine against the native command line, side by side in one run: `dervala
// diff -` of the compare corpus (5,000 expressions) in headless Chromium, through the
// page's differentiateLines (the first batch after loading, and warm, once the browser
// has compiled the busy functions fully) and through one differentiate call per line,
// and natively;
// and how long the page takes from navigation until it is ready for input.
//   node bench/web-batch.mjs [DERVALA] [RUNS]     (after make web and make release)
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';

import { launchChromium, openPage, serveDist } from '../web/tests/browser.mjs';
import { corpus, root } from '../web/tests/support.mjs';

const program = process.argv[2] || join(root, 'build', 'release', 'bin', 'dervala');
const runs = Number(process.argv[3] || 11);
const text = corpus().map((line) => line + '\n').join('');
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

const browser = await launchChromium();
const server = await serveDist();
const native = [];
const lines = [];
const calls = [];
const warm = [];
const ready = [];
let same = true;
for (let run = 0; run < runs; ++run) {
  const started = process.hrtime.bigint();
  const done = spawnSync(program, ['diff', '-'], { input: text, encoding: 'utf8', maxBuffer: 1 << 28 });
  native.push(Number(process.hrtime.bigint() - started) / 1e6);
  // A fresh page each run: the first batch after loading, as a user meets it.
  const page = await openPage(browser.context, server.url);
  ready.push(await page.evaluate(() => window.dervalaReadyAt));
  const [linesTime, callsTime, warmTime, output] = await page.evaluate((batch) => {
    const engine = window.dervalaEngine;
    let started = performance.now();
    const joined = engine.differentiateLines(batch);
    const linesTime = performance.now() - started;
    started = performance.now();
    for (const line of batch.split('\n').slice(0, -1)) {
      engine.differentiate(line, { listings: false, tidy: false, typeset: false, explain: 'none' });
    }
    const callsTime = performance.now() - started;
    // Once the browser has compiled the engine's busy functions fully.
    let warmTime = Infinity;
    for (let k = 0; k < 5; ++k) {
      started = performance.now();
      engine.differentiateLines(batch);
      warmTime = Math.min(warmTime, performance.now() - started);
    }
    return [linesTime, callsTime, warmTime, joined];
  }, text);
  lines.push(linesTime);
  calls.push(callsTime);
  warm.push(warmTime);
  same = same && output === done.stdout;
  await page.close();
}
await browser.close();
await server.close();
const n = median(native);
console.log(`runs: ${runs}, outputs the same: ${same}`);
console.log(`native dervala diff - (whole process): ${n.toFixed(1)} ms`);
console.log(`page differentiateLines: ${median(lines).toFixed(1)} ms, ${(median(lines) / n).toFixed(2)}x`);
console.log(`page differentiateLines, warm: ${median(warm).toFixed(1)} ms, ${(median(warm) / n).toFixed(2)}x`);
console.log(`page differentiate per line: ${median(calls).toFixed(1)} ms, ${(median(calls) / n).toFixed(2)}x`);
console.log(`page ready for input: ${median(ready).toFixed(0)} ms after navigation (median)`);
