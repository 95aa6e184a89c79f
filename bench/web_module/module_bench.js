// SPDX-License-Identifier: MIT
// The embeddable module on a page, measured in headless chromium: node
// module_bench.js --package DIR [--rounds N] [--seconds S] [--size WxH]. Per round, in
// one browser: the main thread's busy share (DevTools Performance metrics:
// all tasks, and the script part of them) over S seconds with one instance
// of WxH (default 640 x 400)
// in rain, beside the same page with the instance paused; and the
// hand-over of one such frame, the ImageData over wasm memory put as it
// is against a copy into a JavaScript ImageData first, interleaved. Prints
// the medians and the ratios taken within each round.
'use strict';
const {launch, openPage} = require('../../tests/web/devtools');
const {openModulePage} = require('../../tests/web/module_harness');

function options(argv) {
  const o = {rounds: '3', seconds: '5', size: '640x400'};
  for (let i = 0; i + 1 < argv.length; i += 2) o[argv[i].replace(/^--/, '')] = argv[i + 1];
  if (!o.package) throw new Error('usage: module_bench.js --package DIR [--rounds N] [--seconds S]');
  return o;
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const ATTACH = (paused, w, h) => `(async () => {
  document.body.innerHTML = '';
  if (window.bench) window.bench.destroy();
  const c = document.createElement('canvas');
  c.style.cssText = 'width: ${w}px; height: ${h}px';
  document.body.append(c);
  const d = new ImageData(${w}, ${h});
  for (let i = 0; i < d.data.length; ++i) d.data[i] = (i * 2654435761) >>> 24;
  window.bench = await Ripple.attach(c, {picture: d, resolution: 1, mode: 'rain', paused: ${paused}});
  return bench.ticks;
})()`;

// Microseconds per frame of each hand-over, n frames each, interleaved in tens.
const HANDOVER = (n) => `(() => {
  const r = bench, ctx = r.canvas.getContext('2d');
  const view = r._frameImage(), own = new ImageData(r.width, r.height);
  let direct = 0, copied = 0;
  for (let i = 0; i < ${n}; i += 10) {
    let t = performance.now();
    for (let k = 0; k < 10; ++k) ctx.putImageData(view, 0, 0);
    direct += performance.now() - t;
    t = performance.now();
    for (let k = 0; k < 10; ++k) { own.data.set(view.data); ctx.putImageData(own, 0, 0); }
    copied += performance.now() - t;
  }
  return [direct * 1000 / ${n}, copied * 1000 / ${n}];
})()`;

async function busy(page, seconds) {
  const metric = async () => {
    const {metrics} = await page.send('Performance.getMetrics');
    const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
    return {t: m.Timestamp, task: m.TaskDuration, script: m.ScriptDuration,
            ticks: await page.evaluate('bench.ticks')};
  };
  const a = await metric();
  await sleep(seconds * 1000);
  const b = await metric();
  const wall = b.t - a.t;
  return {task: (b.task - a.task) / wall, script: (b.script - a.script) / wall,
          ticks: b.ticks - a.ticks, wall};
}

async function main() {
  const opts = options(process.argv.slice(2));
  const [w, h] = opts.size.split('x').map(Number);
  const page = await openModulePage({package: opts.package});
  const rows = {running: [], paused: [], direct: [], copied: [], ratio: [], ticksPerSecond: []};
  try {
    await page.send('Performance.enable', {timeDomain: 'timeTicks'});
    for (let round = 0; round < Number(opts.rounds); ++round) {
      await page.evaluate(ATTACH(false, w, h));
      await sleep(500);
      const run = await busy(page, Number(opts.seconds));
      await page.evaluate(ATTACH(true, w, h));
      await sleep(500);
      const idle = await busy(page, Number(opts.seconds));
      const [direct, copied] = await page.evaluate(HANDOVER(300));
      rows.running.push(run.task);
      rows.paused.push(idle.task);
      rows.ticksPerSecond.push(run.ticks / run.wall);
      rows.direct.push(direct);
      rows.copied.push(copied);
      rows.ratio.push(copied / direct);
      console.log(`round ${round + 1}: busy ${(100 * run.task).toFixed(1)} % (script ${(100 * run.script).toFixed(1)} %), ` +
                  `paused ${(100 * idle.task).toFixed(1)} %, ${(run.ticks / run.wall).toFixed(1)} ticks/s; ` +
                  `hand-over ${direct.toFixed(1)} µs direct, ${copied.toFixed(1)} µs with a copy`);
    }
    const pct = (v) => `${(100 * median(v)).toFixed(1)} %`;
    console.log(`\n${w} x ${h}, rain, ${opts.rounds} rounds of ${opts.seconds} s (medians):`);
    console.log(`  main thread busy: ${pct(rows.running)} running, ${pct(rows.paused)} paused, ` +
                `${median(rows.ticksPerSecond).toFixed(1)} ticks/s`);
    console.log(`  hand-over of a frame: ${median(rows.direct).toFixed(1)} µs over wasm memory, ` +
                `${median(rows.copied).toFixed(1)} µs with a JS copy (${median(rows.ratio).toFixed(2)}x)`);
  } finally {
    await page.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
