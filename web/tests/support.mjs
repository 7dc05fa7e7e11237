// What the page's tests share: the page's own script loaded into Node, the compare corpus
// (the generator of scripts/compare-outputs.py), and `dervala` run over a list of inputs.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const dist = process.env.DERVALA_WEB_DIST || join(root, 'web', 'dist');
export const program = process.env.DERVALA || join(root, 'build', 'release', 'bin', 'dervala');

export function loadPageScript() {
  if (!existsSync(join(dist, 'dervala.js'))) {
    throw new Error(`no page in ${dist}: build it with make web`);
  }
  return createRequire(import.meta.url)(join(dist, 'dervala.js'));
}

export function corpus(count = 5000) {
  const script = [
    'import importlib.util, json, sys',
    `spec = importlib.util.spec_from_file_location("compare", ${JSON.stringify(join(root, 'scripts', 'compare-outputs.py'))})`,
    'module = importlib.util.module_from_spec(spec)',
    'spec.loader.exec_module(module)',
    `json.dump(module.corpus(${count}, 20261222), sys.stdout)`,
  ].join('\n');
  return JSON.parse(execFileSync('python3', ['-c', script], { encoding: 'utf8' }));
}

// One JSON object per input, as `dervala ARGUMENTS -` writes them; exit status 1 only
// says that some input failed.
export function runDervala(args, inputs) {
  const done = spawnSync(program, [...args, '-'], {
    input: inputs.map((line) => line + '\n').join(''),
    encoding: 'utf8',
    maxBuffer: 1 << 30,
  });
  if (done.status !== 0 && done.status !== 1) {
    throw new Error(`${program} ${args.join(' ')} ended with ${done.status}: ${done.stderr}`);
  }
  return done.stdout.split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
}
