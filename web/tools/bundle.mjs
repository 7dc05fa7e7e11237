// Puts the page together in its folder: index.html, dervala.wasm and one script, which
// holds the module's glue, then a compressed copy of the .wasm's bytes (for a page opened
// as a local file, which may read no other file), then the page's own scripts in the
// order given.
//   node bundle.mjs MODULE_FOLDER DIST_FOLDER index.html script.js ...
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { constants, deflateSync } from 'node:zlib';

const [moduleFolder, dist, page, ...scripts] = process.argv.slice(2);
rmSync(dist, { recursive: true, force: true });
mkdirSync(dist, { recursive: true });
const wasm = readFileSync(join(moduleFolder, 'dervala.wasm'));
copyFileSync(join(moduleFolder, 'dervala.wasm'), join(dist, 'dervala.wasm'));
copyFileSync(page, join(dist, 'index.html'));
const parts = [
  readFileSync(join(moduleFolder, 'dervala.js'), 'utf8'),
  `var dervalaWasmDeflated = '${deflateSync(wasm, { level: constants.Z_BEST_COMPRESSION }).toString('base64')}';\n`,
  ...scripts.map((script) => readFileSync(script, 'utf8')),
];
writeFileSync(join(dist, 'dervala.js'), parts.join('\n'));
