// SPDX-License-Identifier: MIT
// The four example pages, served as scripts/web.sh serves them, on a
// desktop (1280 x 800) and on an emulated phone (390 x 844, scale 3,
// touch): each shows its ripples and they move, without a script error,
// and every surface's canvas has one cell per device pixel or a whole
// number of device pixels per cell (drawn pixelated). The screenshots are
// saved for a person to look at. node module_examples_test.js --site DIR
// --artifacts DIR
'use strict';
const path = require('path');
const {launch, openPage} = require('./devtools');
const {options, checker, run} = require('./pelluna_page');
const {serve} = require('../../scripts/serve-web');

const PAGES = [['image', 1], ['hero', 1], ['three', 3], ['canvas', 1]];
const DEVICES = [
  {name: 'desktop', width: 1280, height: 800, deviceScaleFactor: 1, mobile: false},
  {name: 'phone', width: 390, height: 844, deviceScaleFactor: 3, mobile: true},
];

// Every ripple canvas: its cells, its CSS box, how it is drawn, a hash of its pixels.
const SURFACES = `(() => {
  const all = [...document.querySelectorAll('canvas')];
  for (const el of document.querySelectorAll('pelluna-ripple')) if (el.shadowRoot) all.push(...el.shadowRoot.querySelectorAll('canvas'));
  return all.map((c) => {
    const r = c.getBoundingClientRect(), d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let h = 0;
    for (let i = 0; i < d.length; i += 4) h = (h * 31 + d[i] + d[i + 1] * 7 + d[i + 2] * 13) | 0;
    return {w: c.width, h: c.height, cssW: r.width, cssH: r.height, rendering: getComputedStyle(c).imageRendering, hash: h};
  });
})()`;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One cell a device pixel, or k whole device pixels and pixelated.
function crisp(s, dpr) {
  const k = s.cssW * dpr / s.w;
  if (Math.abs(k - 1) < 0.01) return true;
  return Math.abs(k - Math.round(k)) < 0.02 && s.rendering === 'pixelated';
}

async function main() {
  const opts = options(process.argv.slice(2), ['site', 'artifacts']);
  const c = checker(opts.artifacts);
  const server = await serve(opts.site, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await launch();
  try {
    for (const device of DEVICES) {
      for (const [name, count] of PAGES) {
        const page = await openPage(browser, 'about:blank');
        await page.send('Emulation.setDeviceMetricsOverride', device);
        await page.send('Emulation.setTouchEmulationEnabled', {enabled: device.mobile, maxTouchPoints: 5});
        await page.send('Page.navigate', {url: `${origin}/examples/${name}.html`});
        const what = `${name} on the ${device.name}`;
        try {
          await page.waitFor(`(${SURFACES}).length === ${count}`, 15000);
        } catch (err) {
          c.check(false, `${what}: ${count} ripple(s) (${err.message}; ${page.errors.join('; ')})`);
          continue;
        }
        await sleep(1200);
        // The canvas page's own <canvas> counts before the module has attached,
        // and its first stone falls a second after attaching, later on a busy
        // machine: look again until two frames 400 ms apart differ (a picture
        // appearing once does not pass: it has to keep changing).
        let first, later = await page.evaluate(SURFACES);
        for (const end = Date.now() + 8000; ;) {
          first = later;
          await sleep(400);
          later = await page.evaluate(SURFACES);
          if (later.every((s, i) => s.hash !== first[i].hash) || Date.now() > end) break;
        }
        c.save(`${name}-${device.name}.png`, await page.screenshot());
        const moving = later.filter((s, i) => s.hash !== first[i].hash).length;
        c.check(moving === count, `${what}: ${moving} of ${count} ripple(s) moving`);
        const sizes = later.map((s) => `${s.w}×${s.h} over ${s.cssW.toFixed(1)}×${s.cssH.toFixed(1)} ${s.rendering}`);
        c.check(later.every((s) => crisp(s, device.deviceScaleFactor)), `${what}: crisp (${sizes.join('; ')})`);
        c.check(page.errors.length === 0, `${what}: no script errors (${page.errors.join('; ')})`);
        const {targetInfos} = await browser.send('Target.getTargets');
        for (const t of targetInfos) {
          if (t.type === 'page' && t.url.startsWith(origin)) await browser.send('Target.closeTarget', {targetId: t.targetId});
        }
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
  return c.failures;
}

run(main);
