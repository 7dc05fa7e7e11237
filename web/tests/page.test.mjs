// The page in headless Chromium, used as a person would: typing into the input, pressing
// the buttons and keys, reading what the page shows.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { launchChromium, openPage, serveDist } from './browser.mjs';
import { corpus, dist, runDervala } from './support.mjs';

let browser;
let server;
before(async () => {
  browser = await launchChromium();
  server = await serveDist();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const shown = (text) => text.replace(/\r\n/g, '\n');
const text = (page, selector) => page.locator(selector).textContent();

async function differentiate(page, input) {
  await page.fill('#input', input);
  await page.press('#input', 'Enter');
}

test('typing an expression and pressing Enter shows what dervala diff gives', async () => {
  const requests = [];
  const onRequest = (request) => requests.push(request.url());
  browser.context.on('request', onRequest);
  const page = await openPage(browser.context, server.url);
  browser.context.off('request', onRequest);
  // Nothing but the page's own three files.
  assert.deepEqual(
    [...new Set(requests)].sort(),
    ['', 'dervala.js', 'dervala.wasm'].map((file) => server.url + file),
  );
  const readyAt = await page.evaluate(() => window.dervalaReadyAt);
  console.log(`# ready for input ${readyAt.toFixed(0)} ms after navigation`);
  // Every 60th input of the corpus that is an expression, and one typed key by key.
  const inputs = corpus().filter((input, k) => k % 60 === 0);
  const diff = runDervala(['diff', '--json', '--explain', '--tidy', '--latex'], inputs);
  const calc = runDervala(['calc', '--json', '--explain', '--tidy'], inputs);
  await page.fill('#input', '');
  await page.type('#input', 'x^2*sin(x)');
  await page.click('#differentiate');
  assert.equal(await text(page, '#derivative'), '(x^2)*cos(x)+2*x*sin(x)');
  assert.match(await page.innerHTML('#derivative-math'), /^<math>.*<mi>cos<\/mi>.*<\/math>$/);
  for (const [k, input] of inputs.entries()) {
    await differentiate(page, input);
    const expected = diff[k];
    const message = `input ${JSON.stringify(input)}`;
    assert.equal(await text(page, '#derivative'), expected.result, message);
    if (expected.position !== undefined) {
      assert.equal(await text(page, '#fault'), expected.result, message);
      continue;
    }
    assert.equal(await text(page, '#explanation'), shown(expected.explanationText), message);
    assert.equal(await text(page, '#derivative-listing'), shown(expected.listing), message);
    assert.equal(await text(page, '#calculation'), expected.calculation, message);
    assert.equal(await text(page, '#calculation-listing'), shown(expected.calculationListing), message);
    assert.equal(
      await text(page, '#calculation-explanation'),
      shown(calc[k].explanationText),
      message,
    );
    assert.equal(await text(page, '#derivative-latex'), expected.latex ?? '', message);
    const tidy = await text(page, '#derivative-tidy');
    if (expected.tidy !== null) {
      assert.ok(tidy.startsWith('Tidy form: '), message);
      assert.ok(tidy.includes(expected.tidy), message);
    } else {
      assert.equal(tidy, `Tidy form: none (${expected.tidyWithheld})`, message);
    }
    const notes = await page.locator('#notes li').allTextContents();
    assert.deepEqual(
      notes.map((line) => line.replace(/^Note at \d+: /, '')),
      (expected.notes || []).map((note) => note.message),
      message,
    );
  }
  await page.close();
});

test('a text that is no expression gets its message with the character at fault marked', async () => {
  const page = await openPage(browser.context, server.url);
  const inputs = ['sin(', 'x+*2', '2*', ')x(', '()', 'x é', 'sin(x)+(2'];
  const expected = runDervala(['diff', '--json'], inputs);
  // From a listing page the page goes to Calculation, where the message stands.
  await page.click('#tab-3');
  for (const [k, input] of inputs.entries()) {
    await differentiate(page, input);
    const { result, position } = expected[k];
    assert.ok(position > 0, input);
    assert.equal(await text(page, '#fault'), result, input);
    assert.equal(await text(page, '#calculation'), result, input);
    assert.equal(await text(page, '#derivative'), result, input);
    assert.equal(await text(page, '#fault-mark mark'), Array.from(input)[position - 1] ?? ' ', input);
    assert.equal(await page.getAttribute('#tab-2', 'aria-selected'), 'true', input);
    const caret = await page.evaluate(() => [
      document.activeElement.id,
      document.getElementById('input').selectionStart,
    ]);
    assert.deepEqual(caret, ['input', position - 1], input);
    assert.equal(await page.locator('#calculation-listing').textContent(), '', input);
  }
  // A good text clears the message again.
  await differentiate(page, 'x');
  assert.equal(await page.isVisible('#fault'), false);
  await page.close();
});

test('the deepest nesting that the browser holds gets its answer, deeper its message', async () => {
  const page = await openPage(browser.context, server.url);
  await page.click('#tab-0');
  const nested = (open, depth) => open.repeat(depth) + 'x' + ')'.repeat(depth);
  for (const open of ['(', 'sin(', '-(']) {
    await differentiate(page, nested(open, 1000));
    assert.notEqual(await text(page, '#derivative'), 'Expression nested too deeply', open);
    await differentiate(page, nested(open, 5000));
    assert.equal(await text(page, '#derivative'), 'Expression nested too deeply', open);
  }
  await differentiate(page, 'x^2');
  assert.equal(await text(page, '#derivative'), '2*x');
  await page.close();
});

test('works with the keyboard alone, and keeps its history and page', async () => {
  const page = await openPage(browser.context, server.url);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  // The defaults, the last put in first.
  assert.equal(await page.inputValue('#input'), 'sin(x)/x');
  await page.focus('#input');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('tan(x)');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'differentiate');
  await page.keyboard.press('Enter');
  assert.equal(await text(page, '#derivative'), 'sec(x)^2');
  // Draw, by its access key, shows the Draw page with the plot.
  await page.keyboard.press('Alt+r');
  assert.equal(await page.getAttribute('#tab-4', 'aria-selected'), 'true');
  // The legend comes with the plot's first frame.
  await page.waitForFunction(() =>
    /f\(x\) = tan\(x\)/.test(document.querySelector('#plot-legend').textContent),
  );
  // The tabs: one Tab stop, arrows between them.
  await page.focus('#tab-4');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.getAttribute('#tab-5', 'aria-selected'), 'true');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'tab-5');
  assert.match(await text(page, '#help'), /Supported functions:\nsin\(x\)\n/);
  await page.keyboard.press('Home');
  assert.equal(await page.getAttribute('#tab-0', 'aria-selected'), 'true');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await page.getAttribute('#tab-5', 'aria-selected'), 'true');
  // Case makes no second entry.
  await differentiate(page, 'TAN(x)');
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  assert.equal(await page.inputValue('#input'), 'TAN(x)');
  const history = await page.locator('#history option').evaluateAll((options) =>
    options.map((option) => option.value),
  );
  assert.deepEqual(history.slice(0, 3), ['TAN(x)', 'sin(x)/x', 'x^sin(x)']);
  assert.equal(await page.getAttribute('#tab-5', 'aria-selected'), 'true');
  await page.close();
});

test('copies the LaTeX of the result', async () => {
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], {
    origin: server.url.replace(/\/$/, ''),
  });
  const page = await openPage(browser.context, server.url);
  await page.click('#tab-0');
  await differentiate(page, 'sqrt(x)/x');
  const [expected] = runDervala(['diff', '--json', '--latex'], ['sqrt(x)/x']);
  await page.click('#copy-derivative');
  await page.waitForFunction(() => document.getElementById('copy-derivative-status').textContent !== '');
  assert.equal(await text(page, '#copy-derivative-status'), 'LaTeX copied');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected.latex);
  await page.close();
});

test('fits a phone: nothing wider than 360 pixels', async () => {
  const page = await openPage(browser.context, server.url, { width: 360, height: 740 });
  await differentiate(page, 'x^sin(x)*cos(x)^tan(x)/(1+x^2)');
  for (const tab of ['#tab-0', '#tab-1', '#tab-4', '#tab-5']) {
    await page.click(tab);
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= 360, `${tab}: ${width} pixels wide`);
  }
  assert.ok(await page.isVisible('#differentiate'));
  assert.ok(await page.isVisible('#draw'));
  await page.close();
});

test('opened as a local file, it works as well', async () => {
  const page = await openPage(browser.context, pathToFileURL(join(dist, 'index.html')).href);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.ready), 'true');
  await differentiate(page, 'x^3');
  assert.equal(await text(page, '#derivative'), '3*x^2');
  await page.close();
});

test('says plainly when WebAssembly is unavailable', async () => {
  // As a browser whose policy turns it off: no WebAssembly object at all.
  const page = await openPage(browser.context, server.url, undefined, () => {
    delete globalThis.WebAssembly;
  });
  assert.equal(await page.evaluate(() => document.documentElement.dataset.ready), 'unavailable');
  assert.ok(await page.isVisible('#unavailable'));
  assert.match(await text(page, '#unavailable'), /needs WebAssembly/);
  assert.ok(await page.isDisabled('#differentiate'));
  assert.ok(await page.isDisabled('#input'));
  await page.close();
});
