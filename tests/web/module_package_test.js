// SPDX-License-Identifier: MIT
// The package folder as npm publishes it: npm pack makes pelluna-VERSION.tgz
// holding the module, the element, their types, both wasm builds, a README
// and the licence, and tsc --noEmit accepts a small consumer of the types
// installed from that tarball (and refuses its misuse, marked
// @ts-expect-error). node module_package_test.js --package DIR --version V --work DIR
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {options, checker, run} = require('./pelluna_page');

const TYPES = path.join(__dirname, 'types');
const SCRIPTS = ['clock.mjs', 'engine-files.mjs', 'engine.mjs', 'gpu.mjs', 'gpu_shaders.mjs', 'options.mjs', 'pelluna-element.d.ts',
                 'pelluna-element.mjs', 'pelluna.d.ts', 'pelluna.mjs', 'picture.mjs', 'pointer.mjs', 'record.mjs', 'styles.mjs',
                 'target.mjs', 'worker_engine.mjs'];
// The inline entry is the same scripts in inline/, with both builds and the
// Worker's script inside its engine-files.mjs.
const FILES = ['LICENSE', 'README.md', 'package.json', 'pelluna-scalar.wasm', 'pelluna.wasm', 'worker.mjs', ...SCRIPTS,
               ...SCRIPTS.map((f) => `inline/${f}`)].sort();

const npm = (args, cwd) => execFileSync('npm', [...args, '--no-audit', '--no-fund'],
                                        {cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit']});

// typescript as the lock file pins it, installed once into work.
function installTypescript(work) {
  const installed = path.join(work, 'node_modules', 'typescript', 'package.json');
  const want = JSON.parse(fs.readFileSync(path.join(TYPES, 'package.json'))).devDependencies.typescript;
  if (fs.existsSync(installed) && JSON.parse(fs.readFileSync(installed)).version === want) return;
  for (const f of ['package.json', 'package-lock.json']) fs.copyFileSync(path.join(TYPES, f), path.join(work, f));
  npm(['ci'], work);
}

async function main() {
  const opts = options(process.argv.slice(2), ['package', 'version', 'work']);
  const c = checker();
  fs.mkdirSync(opts.work, {recursive: true});

  const packed = JSON.parse(npm(['pack', path.resolve(opts.package), '--json',
                                 '--pack-destination', path.resolve(opts.work)], opts.work))[0];
  const tgz = `pelluna-${opts.version}.tgz`;
  c.check(packed.filename === tgz && fs.existsSync(path.join(opts.work, tgz)), `npm pack made ${packed.filename}`);
  const files = packed.files.map((f) => f.path).sort();
  c.check(files.join() === FILES.join(), `the tarball holds ${files.join(', ')}`);

  const pkg = JSON.parse(fs.readFileSync(path.join(opts.package, 'package.json')));
  c.check(pkg.type === 'module' && pkg.license === 'MIT' && pkg.types === './pelluna.d.ts' &&
          pkg.exports['.'].default === './pelluna.mjs' && pkg.exports['./element'].default === './pelluna-element.mjs' &&
          pkg.exports['./inline'].default === './inline/pelluna.mjs' &&
          pkg.exports['./inline'].types === './inline/pelluna.d.ts' &&
          pkg.version === opts.version, 'package.json: type, exports, types, licence and version');
  const readme = fs.readFileSync(path.join(opts.package, 'README.md'), 'utf8');
  const example = /```html\n([\s\S]*?)```/.exec(readme);
  c.check(example && example[1].trim().split('\n').length <= 10 && /Ripple\.attach/.test(example[1]),
          'the README opens with an example of ten lines or fewer');

  // The consumer against the types as installed from the tarball.
  const consumer = path.join(opts.work, 'consumer');
  fs.rmSync(consumer, {recursive: true, force: true});
  fs.mkdirSync(path.join(consumer, 'node_modules', 'pelluna'), {recursive: true});
  execFileSync('tar', ['xzf', path.join(opts.work, tgz), '-C', path.join(consumer, 'node_modules', 'pelluna'),
                       '--strip-components=1']);
  for (const f of ['consumer.ts', 'tsconfig.json']) fs.copyFileSync(path.join(TYPES, f), path.join(consumer, f));
  fs.writeFileSync(path.join(consumer, 'package.json'), '{"type": "module", "private": true}\n');
  installTypescript(opts.work);
  const tsc = path.join(opts.work, 'node_modules', 'typescript', 'bin', 'tsc');
  let output = '';
  try {
    execFileSync(process.execPath, [tsc, '--noEmit', '-p', consumer], {encoding: 'utf8'});
  } catch (err) {
    output = (err.stdout || '') + (err.stderr || '') || err.message;
  }
  c.check(output === '', `tsc --noEmit accepts the consumer${output ? ':\n' + output : ''}`);
  return c.failures;
}

run(main);
