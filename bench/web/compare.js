// One tick's parts, native against the browser, in one run: node compare.js
// --native tick_cost --site bench-site [--rounds N]. Alternates the native
// program (on the processor's best instruction set, then on the scalar
// path the WebAssembly build compiles) and the page in headless chromium N
// times (default 5) and prints the medians in microseconds with the
// browser's factors. With --page SITE it also runs the page itself for 10 s
// of rain and reports its main thread's busy time (DevTools Performance
// metrics: all tasks, and the script share of them) per tick and per second,
// and on its virtual clock the cost of one wait of the message loop.
'use strict';
const {execFileSync} = require('child_process');
const {launch, openPage} = require('../../tests/web/devtools');
const {serve} = require('../../scripts/serve-web');

function options(argv) {
  const o = {rounds: '5'};
  for (let i = 0; i + 1 < argv.length; i += 2) o[argv[i].replace(/^--/, '')] = argv[i + 1];
  if (!o.native || !o.site) throw new Error('usage: compare.js --native PROGRAM --site DIR');
  return o;
}

async function browserRun(browser, url) {
  const page = await openPage(browser, url);
  const line = await page.waitFor(
      `(() => { const s = document.getElementById('status');
                return s && /^\\{/.test(s.textContent) && s.textContent; })()`, 60000);
  return JSON.parse(line);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function metrics(page) {
  const {metrics} = await page.send('Performance.getMetrics');
  const m = Object.fromEntries(metrics.map(({name, value}) => [name, value]));
  return {task: m.TaskDuration, script: m.ScriptDuration,
          presents: await page.evaluate('pelluna.presents()')};
}

// The page in rain for the given seconds: busy main-thread milliseconds.
async function pageRun(browser, url, seconds) {
  const page = await openPage(browser, url);
  await page.send('Performance.enable');
  await page.waitFor('window.pelluna && pelluna.presents() > 0', 15000);
  await sleep(1000);
  const a = await metrics(page);
  await sleep(seconds * 1000);
  const b = await metrics(page);
  const ticks = b.presents - a.presents;
  return {ticks, task: (b.task - a.task) * 1e6 / ticks, script: (b.script - a.script) * 1e6 / ticks,
          share: (b.task - a.task) / seconds};
}

// Microseconds of one wait with nothing to do but hand control back and forth.
async function waitCost(browser, url) {
  const page = await openPage(browser, url);
  await page.waitFor('window.pelluna && pelluna.test', 15000);
  await page.evaluate('pelluna.test.waitCost(2000)');  // warm-up
  const runs = [];
  for (let i = 0; i < 5; ++i) runs.push(await page.evaluate('pelluna.test.waitCost(20000)') * 1000);
  return median(runs);
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

(async () => {
  const o = options(process.argv.slice(2));
  const server = await serve(o.site, 0);
  const browser = await launch();
  const url = `http://127.0.0.1:${server.address().port}/`;
  const native = [], scalar = [], web = [];
  try {
    for (let r = 0; r < Number(o.rounds); ++r) {
      native.push(JSON.parse(execFileSync(o.native, {encoding: 'utf8'})));
      scalar.push(JSON.parse(execFileSync(o.native, ['--simd', 'scalar'], {encoding: 'utf8'})));
      web.push(await browserRun(browser, url));
    }
    if (o.page) {
      const pageServer = await serve(o.page, 0);
      const pageUrl = `http://127.0.0.1:${pageServer.address().port}/`;
      o.pageResult = await pageRun(browser, pageUrl, 10);
      o.waitCost = await waitCost(browser, pageUrl + '?test');
      pageServer.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  const rows = [['step', 'wave step'], ['render', 'render'],
                ['present', 'present (native: copy to the window; browser: and putImageData)'],
                ['tick', 'whole tick in storm mode (step, render, present, 250 drops)']];
  const simd = native[0].simd, web0 = web[0].simd;
  console.log(`| what | native, ${simd} | native, scalar | browser (${web0}) | ` +
              `browser / native ${simd} | browser / native scalar |`);
  console.log('|---|---|---|---|---|---|');
  const us = (v) => `${v.toFixed(1)} µs`;
  for (const [key, what] of rows) {
    const [n, c, w] = [native, scalar, web].map((runs) => median(runs.map((x) => x[key])));
    console.log(`| ${what} | ${us(n)} | ${us(c)} | ${us(w)} | ${(w / n).toFixed(1)} | ` +
                `${(w / c).toFixed(1)} |`);
  }
  if (o.pageResult) {
    const r = o.pageResult;
    console.log(`\nOne wait of GetMessageA (Asyncify's unwind and rewind, one message): ` +
                `${o.waitCost.toFixed(2)} µs`);
    console.log(`The page in rain, 10 s, ${r.ticks} ticks: main thread busy ${r.task.toFixed(0)} µs ` +
                `a tick (script ${r.script.toFixed(0)} µs), ${(r.share * 100).toFixed(1)} % of one core`);
  }
  process.exit(0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
