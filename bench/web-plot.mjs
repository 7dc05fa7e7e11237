// How long the page's plot takes to draw anew at 1920 x 1080 pixels in headless Chromium:
// the engine's layout (sweep, fit, ticks, ink, marks) and the canvas's painting, until its
// pixels can be read (which waits for the rasterising that a canvas defers), for the
// page's default inputs, each alone and with its derivative, after a new plot and after a
// zoom (which samples and fits again). Medians of RUNS.
//   node bench/web-plot.mjs [RUNS]     (after make web)
import { launchChromium, openPage, serveDist } from '../web/tests/browser.mjs';

const runs = Number(process.argv[2] || 11);
const inputs = ['sin(10*x)', 'sign(cos(x))', 'log(x)', 'x^sin(x)', 'sin(x)/x'];
const browser = await launchChromium();
const server = await serveDist();
const page = await openPage(browser.context, server.url, { width: 1980, height: 1300 });
await page.addStyleTag({
  content: 'main { max-width: none; } #plot-area { width: 1920px; height: 1080px; aspect-ratio: auto; max-height: none; }',
});
await page.click('#tab-4');
const rows = await page.evaluate(
  ({ inputs, runs }) => {
    const engine = window.dervalaEngine;
    const plot = window.dervalaPagePlot;
    const canvas = document.getElementById('plot-canvas').getContext('2d', { willReadFrequently: false });
    const timed = (draw) => {
      const started = performance.now();
      draw();
      plot.drawNow();
      canvas.getImageData(0, 0, 1, 1);
      return performance.now() - started;
    };
    const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const rows = [];
    for (const input of inputs) {
      const derivative = engine.differentiate(input, {
        listings: false, tidy: false, typeset: false, explain: 'none',
      }).derivative;
      for (const texts of [[input], [input, derivative]]) {
        const fresh = [];
        const zoomed = [];
        for (let run = 0; run < runs; ++run) {
          fresh.push(timed(() => plot.show(texts)));
          zoomed.push(timed(() => plot.zoom(0.37, 1.25, run % 2 === 0)));
        }
        rows.push({ texts: texts.join(' and '), fresh: median(fresh), zoomed: median(zoomed) });
      }
    }
    return rows;
  },
  { inputs, runs },
);
const size = await page.evaluate(() => [
  document.getElementById('plot-canvas').width,
  document.getElementById('plot-canvas').height,
]);
console.log(`canvas ${size[0]} x ${size[1]}, medians of ${runs} runs (ms): new plot, after a zoom`);
for (const row of rows) {
  console.log(`${row.fresh.toFixed(1).padStart(6)} ${row.zoomed.toFixed(1).padStart(6)}  ${row.texts}`);
}
await browser.close();
await server.close();
