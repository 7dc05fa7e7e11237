// The Draw page's plot in headless Chromium, zoomed, moved and traced as a person would, and
// held to its pixels: the curve where the function is, no line across tan(x)'s poles, the
// marks where the analysis puts them.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchChromium, openPage, serveDist } from './browser.mjs';
import { runDervala } from './support.mjs';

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

// The frame that a pointer or a key asked for, painted now rather than at the next one.
const settle = (page) => page.evaluate(() => window.dervalaPagePlot.drawNow());

// The marks, where they are on, stand over the curve; only the tests of the marks ask for
// them.
async function draw(page, input, marks = false) {
  await page.fill('#input', input);
  await page.click('#draw');
  await page.setChecked('#plot-marks', marks);
  await settle(page);
}

// After the wheel, whose events Chromium delivers a little later, once the range is new.
async function wheel(page, deltaY) {
  const before = await range(page);
  await page.mouse.wheel(0, deltaY);
  await page.waitForFunction(
    (width) => {
      const { minX, maxX } = window.dervalaPagePlot.range();
      return maxX - minX !== width;
    },
    before.maxX - before.minX,
  );
  await settle(page);
}

const range = (page) => page.evaluate(() => window.dervalaPagePlot.range());
const canvasBox = (page) => page.locator('#plot-canvas').boundingBox();
const legend = (page) => page.locator('#plot-legend').textContent();
const readout = (page) => page.locator('#plot-readout').textContent();
const near = (a, b, tolerance) => Math.abs(a - b) <= tolerance;

// Checks in the page what the canvas shows of `fn` (a JavaScript function's source text): at
// every tenth column where the curve is in sight and runs on, a curve pixel on its row or
// one beside; beside each of `poles`, none in the middle half of the height, where a line
// across the pole would be. Returns {checked, missing: [...], crossing: [...]}.
function checkCurve(page, source, poles = []) {
  return page.evaluate(
    ({ source, poles }) => {
      const fn = new Function('x', `return ${source};`);
      const canvas = document.getElementById('plot-canvas');
      const { width, height } = canvas;
      const pixels = canvas.getContext('2d').getImageData(0, 0, width, height).data;
      const green = (column, row) => {
        const at = (row * width + column) * 4;
        return pixels[at + 1] > 120 && pixels[at] < 110 && pixels[at + 2] < 110;
      };
      const { minX, maxX, minY, maxY } = window.dervalaPagePlot.range();
      const rowOf = (y) => ((maxY - y) / (maxY - minY)) * height;
      const xOf = (column) => minX + ((maxX - minX) * column) / width;
      const result = { checked: 0, missing: [], crossing: [] };
      for (let column = 5; column < width - 5; column += 10) {
        const x = xOf(column + 0.5);
        const row = rowOf(fn(x));
        const rise = Math.abs(rowOf(fn(xOf(column + 1))) - rowOf(fn(xOf(column))));
        if (!(row > 3 && row < height - 4) || !(rise < height / 8)) {
          continue;
        }
        result.checked += 1;
        const r = Math.floor(row);
        if (![r - 1, r, r + 1].some((k) => green(column, k))) {
          result.missing.push([column, r]);
        }
      }
      for (const pole of poles) {
        const column = Math.floor(((pole - minX) / (maxX - minX)) * width);
        for (let c = column - 1; c <= column + 1; ++c) {
          for (let row = Math.floor(height / 4); row < (3 * height) / 4; ++row) {
            if (c >= 0 && c < width && green(c, row)) {
              result.crossing.push([pole, c, row]);
              break;
            }
          }
        }
      }
      return result;
    },
    { source, poles },
  );
}

// The marks' grey (64, 64, 64) within a pixel of each (x, y), and down each asymptote's
// column (every other dash).
function checkMarks(page, points, asymptotes = []) {
  return page.evaluate(
    ({ points, asymptotes }) => {
      const canvas = document.getElementById('plot-canvas');
      const { width, height } = canvas;
      const pixels = canvas.getContext('2d').getImageData(0, 0, width, height).data;
      const grey = (column, row) => {
        const at = (row * width + column) * 4;
        const [r, g, b] = [pixels[at], pixels[at + 1], pixels[at + 2]];
        return r < 110 && Math.abs(r - g) < 16 && Math.abs(g - b) < 16;
      };
      const { minX, maxX, minY, maxY } = window.dervalaPagePlot.range();
      const columnOf = (x) => Math.floor(((x - minX) / (maxX - minX)) * width);
      const rowOf = (y) => Math.floor(((maxY - y) / (maxY - minY)) * height);
      const missing = [];
      for (const [x, y] of points) {
        const [c, r] = [columnOf(x), rowOf(y)];
        let found = false;
        for (let dc = -1; dc <= 1; ++dc) {
          for (let dr = -1; dr <= 1; ++dr) {
            found = found || grey(c + dc, r + dr);
          }
        }
        if (!found) {
          missing.push([x, y]);
        }
      }
      for (const x of asymptotes) {
        let dashes = 0;
        for (let row = 0; row < height; ++row) {
          dashes += grey(columnOf(x), row) ? 1 : 0;
        }
        if (!(dashes > height / 3 && dashes < (2 * height) / 3)) {
          missing.push([x, 'asymptote', dashes]);
        }
      }
      return missing;
    },
    { points, asymptotes },
  );
}

test('draws tan(x) where it is, with no line across a pole and its asymptotes dashed', async () => {
  const page = await openPage(browser.context, server.url);
  await draw(page, 'tan(x)');
  assert.equal(await page.getAttribute('#tab-4', 'aria-selected'), 'true');
  assert.equal(await legend(page), 'f(x) = tan(x)');
  const { minX, maxX } = await range(page);
  assert.deepEqual([minX, maxX], [-20, 20]);
  const poles = [];
  for (let k = -6; k <= 5; ++k) {
    poles.push(Math.PI / 2 + k * Math.PI);
  }
  const curve = await checkCurve(page, 'Math.tan(x)', poles);
  assert.ok(curve.checked > 40, `${curve.checked} columns checked`);
  assert.deepEqual(curve.missing, []);
  assert.deepEqual(curve.crossing, []);
  await page.check('#plot-marks');
  await settle(page);
  assert.deepEqual(await checkMarks(page, [[0, 0]], poles), []);
  await page.close();
});

test('marks the points where the analysis finds them, and a click tells them', async () => {
  const page = await openPage(browser.context, server.url);
  await draw(page, 'sin(x)', true);
  const { minX, maxX } = await range(page);
  const [found] = runDervala(['points', '--from', String(minX), '--to', String(maxX), '--json'], [
    'sin(x)',
  ]);
  const points = found.points.map((point) => [point.x, point.value]);
  assert.ok(points.length > 30);
  assert.deepEqual(await checkMarks(page, points), []);
  // A click on the maximum at pi/2 shows its coordinates, as the window does.
  const box = await canvasBox(page);
  const at = await page.evaluate(() => {
    const { minX, maxX, minY, maxY } = window.dervalaPagePlot.range();
    const { width, height } = document.getElementById('plot-canvas');
    return [
      ((Math.PI / 2 - minX) / (maxX - minX)) * width,
      ((maxY - 1) / (maxY - minY)) * height,
    ];
  });
  await page.mouse.click(box.x + at[0] + 2, box.y + at[1] + 1);
  assert.match(await readout(page), /^maximum x = 1\.570796326794\d*, f\(x\) = 1$/);
  await page.close();
});

test('the wheel, a drag and two fingers zoom and move the range; the curve follows', async () => {
  const page = await openPage(browser.context, server.url);
  await draw(page, 'sin(x)');
  const box = await canvasBox(page);
  const width = Math.floor(box.width);
  // A notch in around the x under the pointer, which stays under it; y is fitted anew.
  const column = 300;
  const before = await range(page);
  const xBefore = before.minX + ((before.maxX - before.minX) * column) / width;
  await page.mouse.move(box.x + column + 0.5, box.y + 200);
  await wheel(page, -100);
  const zoomed = await range(page);
  assert.ok(near(zoomed.maxX - zoomed.minX, (before.maxX - before.minX) / 1.25, 1e-9));
  assert.ok(near(zoomed.minX + ((zoomed.maxX - zoomed.minX) * column) / width, xBefore, 1e-9));
  let curve = await checkCurve(page, 'Math.sin(x)');
  assert.ok(curve.checked > 40);
  assert.deepEqual(curve.missing, []);
  // A notch out gives the width back.
  await wheel(page, 100);
  const back = await range(page);
  assert.ok(near(back.maxX - back.minX, 40, 1e-9));

  // A drag moves x and y with the pointer, and keeps the scale.
  const start = await range(page);
  await page.mouse.move(box.x + 400, box.y + 300);
  await page.mouse.down();
  await page.mouse.move(box.x + 500, box.y + 250, { steps: 4 });
  await page.mouse.up();
  await settle(page);
  const moved = await range(page);
  const height = Math.floor(box.height);
  assert.ok(near(moved.minX, start.minX - (100 * 40) / width, 1e-9));
  assert.ok(near(moved.minY, start.minY - (50 * (start.maxY - start.minY)) / height, 1e-9));
  assert.ok(near(moved.maxY - moved.minY, start.maxY - start.minY, 1e-9));
  curve = await checkCurve(page, 'Math.sin(x)');
  assert.deepEqual(curve.missing, []);

  // Two fingers moving apart zoom in around the x between them.
  const cdp = await page.context().newCDPSession(page);
  const [cx, cy] = [box.x + box.width / 2, box.y + box.height / 2];
  const touch = (type, apart) =>
    cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints:
        type === 'touchEnd'
          ? []
          : [
              { x: cx - apart, y: cy, id: 1 },
              { x: cx + apart, y: cy, id: 2 },
            ],
    });
  const pinched = await range(page);
  await touch('touchStart', 50);
  for (let apart = 60; apart <= 100; apart += 10) {
    await touch('touchMove', apart);
  }
  await touch('touchEnd', 0);
  await settle(page);
  const spread = await range(page);
  assert.ok(
    near(spread.maxX - spread.minX, (pinched.maxX - pinched.minX) / 2, 1e-6 * 40),
    JSON.stringify(spread),
  );
  curve = await checkCurve(page, 'Math.sin(x)');
  assert.deepEqual(curve.missing, []);
  await page.close();
});

test('traces under the pointer, and a long press lays a tangent', async () => {
  const page = await openPage(browser.context, server.url);
  await draw(page, 'x^2');
  const box = await canvasBox(page);
  const { minX, maxX } = await range(page);
  const width = Math.floor(box.width);
  const column = 610;
  await page.mouse.move(box.x + column + 0.5, box.y + 100);
  const text = await readout(page);
  const match = /^x = (\S+), f\(x\) = (\S+)$/.exec(text);
  assert.ok(match, text);
  const x = minX + ((maxX - minX) * column) / width;
  assert.ok(near(Number(match[1]), x, (maxX - minX) / width), text);
  assert.ok(near(Number(match[2]), x * x, (2 * Math.abs(x) * (maxX - minX)) / width), text);
  // The marker sits on the curve, in the curve's colour.
  const marker = await page.evaluate(
    ([column, x]) => {
      const { minY, maxY } = window.dervalaPagePlot.range();
      const overlay = document.getElementById('plot-overlay');
      const row = Math.floor(((maxY - x * x) / (maxY - minY)) * overlay.height);
      return Array.from(overlay.getContext('2d').getImageData(column, row, 1, 1).data);
    },
    [column, x],
  );
  assert.deepEqual(marker, [0, 192, 0, 255]);

  // Held still: the tangent at the trace's x, named in the legend and drawn.
  await page.mouse.down();
  await page.waitForFunction(() =>
    document.getElementById('plot-legend').textContent.includes('tangent at'),
  );
  await page.mouse.up();
  await settle(page);
  const [tangent] = runDervala(['tangent', '--at', match[1], '--json'], ['x^2']);
  assert.match(await legend(page), /tangent at x = \S+: y = /);
  const purple = await page.evaluate(() => {
    const canvas = document.getElementById('plot-canvas');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let count = 0;
    for (let at = 0; at < pixels.length; at += 4) {
      count += pixels[at] > 100 && pixels[at + 1] < 60 && pixels[at + 2] > 120 ? 1 : 0;
    }
    return count;
  });
  assert.ok(purple > 200, `${purple} pixels of the tangent`);
  assert.ok(tangent.result.startsWith('y = '));
  await page.close();
});

test('works with the keyboard alone, and at a phone width', async () => {
  const page = await openPage(browser.context, server.url, { width: 360, height: 740 });
  await draw(page, 'sin(x)/x');
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= 360);
  const canvasWidth = await page.evaluate(() => document.getElementById('plot-canvas').clientWidth);
  assert.ok(canvasWidth > 300 && canvasWidth <= 340, `${canvasWidth}`);
  let curve = await checkCurve(page, 'Math.sin(x) / x');
  assert.ok(curve.checked > 10);
  assert.deepEqual(curve.missing, []);
  await page.focus('#plot-canvas');
  await page.keyboard.press('+');
  await settle(page);
  assert.ok(near((await range(page)).maxX, 16, 1e-9));
  await page.keyboard.press('ArrowRight');
  await settle(page);
  const moved = await range(page);
  assert.ok(near(moved.minX, -16 + 3.2, 1e-9) && near(moved.maxX, 16 + 3.2, 1e-9));
  curve = await checkCurve(page, 'Math.sin(x) / x');
  assert.deepEqual(curve.missing, []);
  await page.keyboard.press('Home');
  await settle(page);
  assert.deepEqual(
    [(await range(page)).minX, (await range(page)).maxX],
    [-20, 20],
  );
  // T traces from the middle; the arrows step it a column; Enter lays the tangent there.
  await page.keyboard.press('t');
  const first = await readout(page);
  await page.keyboard.press('ArrowRight');
  const second = await readout(page);
  assert.match(first, /^x = \S+, f\(x\) = /);
  assert.notEqual(first, second);
  await page.keyboard.press('Enter');
  await settle(page);
  assert.match(await legend(page), /tangent at x = /);
  await page.close();
});
