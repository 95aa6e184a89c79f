// SPDX-License-Identifier: MIT
// The main thread's busy share with one 640 x 400 surface of the embeddable
// module in rain: node module_busy.js --package DIR [--rounds N] [--seconds S].
// Each round runs the page once on the SIMD build and once on the scalar
// build (the page hides wasm SIMD from the module), in headless chromium,
// and reads DevTools Performance metrics (all tasks, and the script share
// of them) over S seconds (default 10) after a second of warm-up.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const {launch, openPage} = require('../../tests/web/devtools');

function options(argv) {
  const o = {rounds: '3', seconds: '10'};
  for (let i = 0; i + 1 < argv.length; i += 2) o[argv[i].replace(/^--/, '')] = argv[i + 1];
  if (!o.package) throw new Error('usage: module_busy.js --package DIR');
  return o;
}

// ?scalar: WebAssembly.validate refuses the module's small SIMD probe, so
// the scalar build loads, as in a browser without SIMD.
const PAGE = `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>busy share</title>
<style>body { margin: 0; } canvas { display: block; width: 640px; height: 400px; }</style></head>
<body><canvas id="c" width="640" height="400"></canvas>
<script>
if (/[?&]scalar\\b/.test(location.search)) {
  const validate = WebAssembly.validate;
  WebAssembly.validate = (bytes) => bytes.byteLength > 64 && validate(bytes);
}
</script>
<script type="module">
import {Ripple} from '/pkg/pelluna.mjs';
const w = 640, h = 400, picture = new ImageData(w, h);
for (let y = 0; y < h; ++y) {
  for (let x = 0; x < w; ++x) {
    const i = 4 * (y * w + x);
    picture.data.set([x * 255 / w, y * 255 / h, (x ^ y) & 255, 255], i);
  }
}
const ripple = await Ripple.attach(document.getElementById('c'), {picture, mode: 'rain'});
window.surface = {width: ripple.width, height: ripple.height, simd: (await Ripple.stats()).simd};
</script></body></html>`;

const TYPES = {'.mjs': 'text/javascript', '.wasm': 'application/wasm'};

function start(pkg) {
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://x').pathname;
    if (name === '/') return res.writeHead(200, {'Content-Type': 'text/html'}).end(PAGE);
    const file = name.startsWith('/pkg/') && path.join(pkg, path.basename(name));
    fs.readFile(file || '', (err, data) => {
      if (err) return res.writeHead(404).end();
      res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function metrics(page) {
  const {metrics} = await page.send('Performance.getMetrics');
  const m = Object.fromEntries(metrics.map(({name, value}) => [name, value]));
  return {task: m.TaskDuration, script: m.ScriptDuration};
}

async function busy(browser, url, seconds) {
  const page = await openPage(browser, url);
  await page.send('Performance.enable');
  const surface = await page.waitFor('window.surface', 15000);
  await sleep(1000);
  const a = await metrics(page);
  await sleep(seconds * 1000);
  const b = await metrics(page);
  await page.send('Page.navigate', {url: 'about:blank'});
  return {surface, share: (b.task - a.task) / seconds, script: (b.script - a.script) / seconds};
}

(async () => {
  const o = options(process.argv.slice(2));
  const server = await start(path.resolve(o.package));
  const browser = await launch();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const runs = {simd: [], scalar: []};
  try {
    for (let r = 0; r < Number(o.rounds); ++r) {
      runs.simd.push(await busy(browser, base, Number(o.seconds)));
      runs.scalar.push(await busy(browser, base + '?scalar', Number(o.seconds)));
    }
  } finally {
    await browser.close();
    server.close();
  }
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const pct = (v) => `${(v * 100).toFixed(1)} %`;
  console.log(`${new Date().toISOString()}, ${o.rounds} rounds of ${o.seconds} s each build`);
  console.log('| build | surface | main thread busy | of it script |');
  console.log('|---|---|---|---|');
  for (const [name, list] of Object.entries(runs)) {
    const s = list[0].surface;
    if (s.simd !== (name === 'simd')) throw new Error(`${name} run loaded simd=${s.simd}`);
    console.log(`| ${name} | ${s.width} x ${s.height} | ${pct(median(list.map((x) => x.share)))} | ` +
                `${pct(median(list.map((x) => x.script)))} |`);
  }
  const ratio = median(runs.simd.map((x, i) => runs.scalar[i].share / x.share));
  console.log(`\nscalar / SIMD busy share, within each round: ${ratio.toFixed(2)}`);
  process.exit(0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
