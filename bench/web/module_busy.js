// SPDX-License-Identifier: MIT
// The main thread's busy share with one 640 x 400 surface of the embeddable
// module in rain: node module_busy.js --package DIR [--rounds N] [--seconds S].
// Each round runs the page once on the SIMD build and once on the scalar
// build (the page hides wasm SIMD from the module), in headless chromium,
// and reads DevTools Performance metrics (all tasks, and the script share
// of them) over S seconds (default 10) after a second of warm-up.
'use strict';
const {launch, openPage} = require('../../tests/web/devtools');
const {readOptions, servePage, taskMetrics, median, sleep} = require('./busy_page');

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

async function busy(browser, url, seconds) {
  const page = await openPage(browser, url);
  await page.send('Performance.enable');
  const surface = await page.waitFor('window.surface', 15000);
  await sleep(1000);
  const a = await taskMetrics(page);
  await sleep(seconds * 1000);
  const b = await taskMetrics(page);
  await page.send('Page.navigate', {url: 'about:blank'});
  return {surface, share: (b.task - a.task) / seconds, script: (b.script - a.script) / seconds};
}

(async () => {
  const o = readOptions(process.argv.slice(2), {rounds: '3', seconds: '10'},
                        'module_busy.js --package DIR');
  const server = await servePage(o.package, PAGE);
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
