// The README's pictures of the page: docs/screenshot-page.png (a desktop browser) and
// docs/screenshot-page-phone.png (a phone's width), after "Differentiate" on x^2*sin(x).
//   node web/tools/screenshot.mjs      (after make web)
import { join } from 'node:path';

import { launchChromium, openPage, serveDist } from '../tests/browser.mjs';
import { root } from '../tests/support.mjs';

const browser = await launchChromium();
const server = await serveDist();
for (const [name, viewport] of [
  ['screenshot-page.png', { width: 900, height: 760 }],
  ['screenshot-page-phone.png', { width: 360, height: 760 }],
]) {
  const page = await openPage(browser.context, server.url, viewport);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  await page.fill('#input', 'x^2*sin(x)');
  await page.press('#input', 'Enter');
  await page.screenshot({ path: join(root, 'docs', name) });
  await page.close();
}
await browser.close();
await server.close();
