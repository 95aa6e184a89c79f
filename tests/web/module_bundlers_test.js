// SPDX-License-Identifier: MIT
// The packed npm tarball in the pages people build: vite, webpack 5,
// esbuild (on pelluna/inline) and rollup (its command line on the README's
// rollup.config.js) each bundle a small app, vite's dev server serves it
// with the README's line, and a plain page loads the package through an
// import map (under a strict Content-Security-Policy). Each page must ripple in headless chromium with
// pelluna-render's frame. The bundlers come from npm as the lock file in
// bundlers/ pins them, installed once into the work folder (dev tools only:
// nothing of them is in the package).
// node module_bundlers_test.js --package DIR --render pelluna-render --work DIR
'use strict';
const {execFileSync, spawn} = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const {launch, openPage} = require('./devtools');
const {options, checker, run} = require('./pelluna_page');
const {serveFolders, renderedFrame, checkRipples} = require('./ripple_check');

const HERE = path.join(__dirname, 'bundlers');
const APP = ['main.js', 'inline.js', 'index.html'];
// [name, the folder served (null: the bundler serves it), the .wasm file its page fetches].
const PAGES = [
  ['vite', 'dist', /^pelluna-[\w-]+\.wasm$/],
  ['vite-dev', null, /^pelluna\.wasm$/],
  ['webpack', 'dist', /^[0-9a-f]+\.wasm$/],
  ['esbuild', 'dist', null],
  ['rollup', 'dist', /^pelluna\.wasm$/],
  ['importmap', '.', /^pelluna\.wasm$/],
];

const npm = (args, cwd) => execFileSync('npm', [...args, '--no-audit', '--no-fund'],
                                        {cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit']});

// The bundlers as the lock file pins them, in work/deps; again only when the lock changes.
function installBundlers(work) {
  const deps = path.join(work, 'deps'), stamp = path.join(deps, 'node_modules', '.pelluna-lock');
  const lock = fs.readFileSync(path.join(HERE, 'package-lock.json'));
  const digest = crypto.createHash('sha256').update(lock).digest('hex');
  if (!fs.existsSync(stamp) || fs.readFileSync(stamp, 'utf8') !== digest) {
    fs.mkdirSync(deps, {recursive: true});
    for (const f of ['package.json', 'package-lock.json']) fs.copyFileSync(path.join(HERE, f), path.join(deps, f));
    npm(['ci', '--prefer-offline'], deps);
    fs.writeFileSync(stamp, digest);
  }
  fs.copyFileSync(path.join(HERE, 'build.mjs'), path.join(deps, 'build.mjs'));
  return deps;
}

// A fresh app folder for name with the tarball unpacked as node_modules/pelluna,
// beside links to the bundlers (which a config file there imports).
function makeProject(work, name, tgz, deps) {
  const dir = path.join(work, name);
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(path.join(dir, 'node_modules', 'pelluna'), {recursive: true});
  for (const f of fs.readdirSync(path.join(deps, 'node_modules'))) {
    if (f !== 'pelluna') fs.symlinkSync(path.join(deps, 'node_modules', f), path.join(dir, 'node_modules', f));
  }
  execFileSync('tar', ['xzf', tgz, '-C', path.join(dir, 'node_modules', 'pelluna'), '--strip-components=1']);
  for (const f of APP) fs.copyFileSync(path.join(HERE, 'app', f), path.join(dir, f));
  if (name === 'importmap') fs.copyFileSync(path.join(HERE, 'app', 'importmap.html'), path.join(dir, 'index.html'));
  fs.copyFileSync(path.join(__dirname, 'loading', 'ripple-page.js'), path.join(dir, 'ripple-page.js'));
  return dir;
}

// The dev server of build.mjs vite-dev, and the address it prints.
function startDevServer(deps, project) {
  const child = spawn(process.execPath, ['build.mjs', 'vite-dev', project], {cwd: deps, stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/\S+/.exec(out);
      if (m) resolve({url: m[0].replace(/\/$/, ''), close: () => child.kill()});
    });
    child.on('exit', (code) => reject(new Error(`vite's dev server stopped (${code})`)));
  });
}

// The plain page under the README's strict policy, its import map allowed by its hash.
function importMapPolicy(project) {
  const html = fs.readFileSync(path.join(project, 'index.html'), 'utf8');
  const map = /<script type="importmap">([\s\S]*?)<\/script>/.exec(html)[1];
  const hash = crypto.createHash('sha256').update(map).digest('base64');
  return {'Content-Security-Policy': `default-src 'none'; script-src 'self' 'wasm-unsafe-eval' 'sha256-${hash}'; ` +
                                     "connect-src 'self'; img-src 'self'"};
}

const WASM_LOADED = `performance.getEntriesByType('resource').map((e) => e.name)
    .filter((n) => n.endsWith('.wasm')).map((n) => n.split('/').pop())`;

async function main() {
  const opts = options(process.argv.slice(2), ['package', 'render', 'work']);
  const c = checker(path.join(opts.work, 'artifacts'));
  const work = path.resolve(opts.work);
  fs.mkdirSync(work, {recursive: true});
  const packed = JSON.parse(npm(['pack', path.resolve(opts.package), '--json', '--pack-destination', work], work))[0];
  const tgz = path.join(work, packed.filename);
  const deps = installBundlers(work);
  const want = renderedFrame(opts.render, work);
  const browser = await launch();
  try {
    for (const [name, served, wasm] of PAGES) {
      const project = makeProject(work, name, tgz, deps);
      if (served !== null && name !== 'importmap') {
        try {
          execFileSync(process.execPath, ['build.mjs', name, project], {cwd: deps, stdio: 'inherit'});
        } catch (err) {
          c.check(false, `${name}: the app builds`);
          continue;
        }
      }
      const server = served === null ? await startDevServer(deps, project) :
        await serveFolders({'/': path.join(project, served)}, name === 'importmap' && (() => importMapPolicy(project)));
      try {
        const page = await openPage(browser, `${server.url}/`);
        await checkRipples(c, page, name, want);
        const loaded = await page.evaluate(WASM_LOADED);
        c.check(wasm ? loaded.length === 1 && wasm.test(loaded[0]) : loaded.length === 0,
                `${name}: fetches ${loaded.join(', ') || 'no .wasm'}`);
        c.check(page.errors.length === 0, `${name}: no script errors (${page.errors.join('; ')})`);
      } finally {
        server.close();
      }
    }
  } finally {
    await browser.close();
  }
  return c.failures;
}

run(main);
