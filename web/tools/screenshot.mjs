// The README's pictures of the page: docs/screenshot-page.png (a desktop browser) and
// docs/screenshot-page-phone.png (a phone's width), after "Differentiate" on x^2*sin(x),
// and docs/screenshot-page-plot.png, its Draw page with the trace and a tangent.
//   node web/tools/screenshot.mjs      (after make web)
import { join } from 'node:path';

import { launchChromium, openPage, serveDist } from '../tests/browser.mjs';
import { root } from '../tests/support.mjs';

const browser = await launchChromium();
const server = await serveDist();

async function differentiated(viewport) {
  const page = await openPage(browser.context, server.url, viewport);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  await page.fill('#input', 'x^2*sin(x)');
  await page.press('#input', 'Enter');
  return page;
}

for (const [name, viewport] of [
  ['screenshot-page.png', { width: 900, height: 760 }],
  ['screenshot-page-phone.png', { width: 360, height: 760 }],
]) {
  const page = await differentiated(viewport);
  await page.screenshot({ path: join(root, 'docs', name) });
  await page.close();
}

// The plot zoomed in twice, a tangent held at x = -2, and the trace at x = 2.
const page = await differentiated({ width: 900, height: 1040 });
await page.click('#tab-4');
await page.focus('#plot-canvas');
await page.keyboard.press('+');
await page.keyboard.press('+');
await page.evaluate(() => document.activeElement.blur());
const box = await page.locator('#plot-canvas').boundingBox();
const columnOf = (x) =>
  page.evaluate((x) => {
    const { minX, maxX } = window.dervalaPagePlot.range();
    return ((x - minX) / (maxX - minX)) * document.getElementById('plot-canvas').clientWidth;
  }, x);
await page.mouse.move(box.x + (await columnOf(-2)), box.y + box.height / 2);
await page.mouse.down();
await page.waitForFunction(() =>
  document.getElementById('plot-legend').textContent.includes('tangent at'),
);
await page.mouse.up();
await page.mouse.move(box.x + (await columnOf(2)), box.y + box.height / 2);
await page.evaluate(() => window.dervalaPagePlot.drawNow());
await page.screenshot({ path: join(root, 'docs', 'screenshot-page-plot.png') });
await page.close();
await browser.close();
await server.close();
