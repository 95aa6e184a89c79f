// SPDX-License-Identifier: MIT
// The main thread's busy share on a phone page, per engine: node
// phone_busy.js --package DIR [--rounds N] [--seconds S]. The page is a
// phone's (390 x 844 CSS pixels, device scale 3, touch) with one
// full-width picture, then four full-width pictures in view, each a ripple
// in --mode (default rain, the module's) at the module's default resolution. Each round runs every engine
// on every layout in one browser (Chromium, WebGL2 on SwiftShader), reads
// the DevTools Performance metrics over S seconds after 1.5 s of warm-up,
// and counts the ticks each surface ran, so that an engine that fell behind
// its 33 ticks a second cannot flatter its share. The Worker engine's
// rate is the Worker's own count of the ticks it ran, so a Worker that
// falls behind the page's clock shows.
'use strict';
const {launch, openPage} = require('../../tests/web/devtools');
const {readOptions, servePage, taskMetrics, median, sleep} = require('./busy_page');

// ?n=COUNT&engine=NAME: COUNT pictures 390 CSS pixels wide, stacked, all in view.
const PAGE = `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>phone busy share</title>
<style>body { margin: 0; } img { display: block; width: 100%; }</style></head>
<body><script type="module">
import {Ripple} from '/pkg/pelluna.mjs';
const q = new URLSearchParams(location.search), n = Number(q.get('n')), engine = q.get('engine');
const mode = q.get('mode');
const c = document.createElement('canvas');
c.width = 1170; c.height = n === 1 ? 658 : 630;
const g = c.getContext('2d');
const grad = g.createLinearGradient(0, 0, c.width, c.height);
grad.addColorStop(0, '#134'); grad.addColorStop(0.5, '#6ab'); grad.addColorStop(1, '#fd8');
g.fillStyle = grad; g.fillRect(0, 0, c.width, c.height);
for (let i = 0; i < 60; ++i) { g.fillStyle = 'hsl(' + i * 37 + ',70%,60%)'; g.fillRect((i * 97) % c.width, (i * 53) % c.height, 40, 24); }
const src = c.toDataURL();
const ripples = [];
for (let i = 0; i < n; ++i) {
  const img = new Image();
  img.src = src;
  img.style.height = n === 1 ? 'auto' : (844 / 4) + 'px';
  document.body.append(img);
  await img.decode();
  ripples.push(await Ripple.attach(img, {mode, engine}));
}
window.ripples = ripples;
window.surface = ripples.map((r) => [r.width, r.height, r.engine]);
</script></body></html>`;

// Each surface's ticks: the Worker's own count where it runs there.
const TICKS = 'ripples.map((r) => (r._worker ? r._worker.ticksDone() : r.ticks))';

async function busy(browser, url, seconds) {
  const page = await openPage(browser, 'about:blank');
  await page.send('Emulation.setDeviceMetricsOverride',
                  {width: 390, height: 844, deviceScaleFactor: 3, mobile: true});
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  await page.send('Performance.enable');
  await page.send('Page.navigate', {url});
  const surface = await page.waitFor('window.surface', 60000);
  await sleep(1500);
  const ticks0 = await page.evaluate(TICKS);
  const a = (await taskMetrics(page)).task;
  await sleep(seconds * 1000);
  const b = (await taskMetrics(page)).task;
  const ticks1 = await page.evaluate(TICKS);
  await page.send('Page.navigate', {url: 'about:blank'});
  const rate = Math.min(...ticks1.map((t, i) => (t - ticks0[i]) / seconds));
  return {surface, share: (b - a) / seconds, rate};
}

(async () => {
  const o = readOptions(process.argv.slice(2),
                        {rounds: '3', seconds: '6', engines: 'cpu,gpu,worker', mode: 'rain'},
                        'phone_busy.js --package DIR [--rounds N] [--seconds S] [--engines cpu,gpu,worker]');
  const server = await servePage(o.package, PAGE);
  const browser = await launch({webgl: true});
  const base = `http://127.0.0.1:${server.address().port}/`;
  const engines = o.engines.split(',');
  const runs = {};
  try {
    for (let r = 0; r < Number(o.rounds); ++r) {
      for (const n of [1, 4]) {
        for (const engine of engines) {
          const key = `${engine} ${n}`;
          (runs[key] = runs[key] || []).push(await busy(browser, `${base}?n=${n}&engine=${engine}&mode=${o.mode}`,
                                                        Number(o.seconds)));
        }
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${new Date().toISOString()}, mode ${o.mode}, ${o.rounds} rounds of ${o.seconds} s each`);
  console.log('| engine | pictures | cells each | main thread busy | ticks/s (slowest surface) | main thread per surface tick |');
  console.log('|---|---|---|---|---|---|');
  for (const [key, list] of Object.entries(runs)) {
    const [engine, n] = key.split(' ');
    const s = list[0].surface;
    if (!s.every((x) => x[2] === engine)) throw new Error(`${key}: surfaces ran on ${s.map((x) => x[2])}`);
    const share = median(list.map((x) => x.share)), rate = median(list.map((x) => x.rate));
    console.log(`| ${engine} | ${n} | ${s[0][0]} x ${s[0][1]} | ${(share * 100).toFixed(1)} % | ` +
                `${rate.toFixed(1)} | ${(share * 1000 / (rate * Number(n))).toFixed(2)} ms |`);
  }
  for (const n of [1, 4]) {
    for (const [a, b] of [['cpu', 'gpu'], ['cpu', 'worker'], ['worker', 'gpu']]) {
      if (!runs[`${a} ${n}`] || !runs[`${b} ${n}`]) continue;
      const ratio = median(runs[`${a} ${n}`].map((x, i) => x.share / runs[`${b} ${n}`][i].share));
      console.log(`${n} picture(s): ${a} / ${b} busy share, within each round: ${ratio.toFixed(2)}`);
    }
  }
  process.exit(0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
