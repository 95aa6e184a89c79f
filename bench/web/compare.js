// SPDX-License-Identifier: MIT
// One tick's parts, native against the browser, in one run: node compare.js
// --native tick_cost --site bench-site [--rounds N] [--page SITE]. Each
// round runs every variant once at each size, interleaved: the native
// program on SSE2 and on the processor's best set, and in headless chromium
// the scalar module, the SIMD module on its own kernels (wasm128) and on the
// SSE2 kernels built for WebAssembly. It prints per size the medians in
// microseconds and nanoseconds per cell, and the ratios taken within each
// round (their medians): the machine is shared, so only a ratio within one
// round means much. With --page SITE it also runs the demonstration page
// for 10 s of rain, on its SIMD build and on its scalar one, and reports its
// main thread's busy time (DevTools Performance metrics: all tasks, and the
// script share of them) per tick and per second, and on its virtual clock
// the cost of one wait of the message loop.
'use strict';
const {execFileSync} = require('child_process');
const {launch, openPage} = require('../../tests/web/devtools');
const {serve} = require('../../scripts/serve-web');

function options(argv) {
  const o = {rounds: '5', sizes: '320x224,1280x720'};
  for (let i = 0; i + 1 < argv.length; i += 2) o[argv[i].replace(/^--/, '')] = argv[i + 1];
  if (!o.native || !o.site) throw new Error('usage: compare.js --native PROGRAM --site DIR');
  return o;
}

// Every variant: where it runs and with which options.
const kVariants = [
  {key: 'nativeSse2', what: 'native, sse2', native: ['--simd', 'sse2']},
  {key: 'nativeBest', what: 'native, best set', native: []},
  {key: 'wasmScalar', what: 'wasm, scalar module', query: {}},
  {key: 'wasmSimd', what: 'wasm, SIMD module (its choice)', query: {engine: 'simd'}},
  {key: 'wasmSse2', what: 'wasm, SIMD module, sse2 kernels', query: {engine: 'simd', simd: 'sse2'}},
];

let g_run = 0;

// One run in the page: navigates with a fresh tag so the old result is not read.
async function browserRun(page, base, query, size) {
  const q = new URLSearchParams({...query, size, run: String(++g_run)});
  await page.send('Page.navigate', {url: `${base}?${q}`});
  const line = await page.waitFor(
      `(() => { const s = document.getElementById('status');
                return location.search.includes('run=${g_run}&') || location.search.endsWith('run=${g_run}')
                    ? s && /^\\{/.test(s.textContent) && s.textContent : ''; })()`, 120000);
  const r = JSON.parse(line);
  if (r.error) throw new Error(`${q}: ${r.error}`);
  return r;
}

function nativeRun(program, args, size) {
  const r = JSON.parse(execFileSync(program, [...args, '--size', size], {encoding: 'utf8'}));
  if (r.error) throw new Error(`${program} ${args.join(' ')}: ${r.error}`);
  return r;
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

// rounds[size][r][variant key] = result of round r.
async function measure(o, page, base) {
  const sizes = o.sizes.split(',');
  const rounds = Object.fromEntries(sizes.map((s) => [s, []]));
  for (let r = 0; r < Number(o.rounds); ++r) {
    for (const size of sizes) {
      const round = {};
      for (const v of kVariants) {
        round[v.key] = v.native ? nativeRun(o.native, v.native, size)
                                : await browserRun(page, base, v.query, size);
      }
      rounds[size].push(round);
    }
  }
  return rounds;
}

function report(size, rounds) {
  const cells = rounds[0].nativeSse2.cells;
  console.log(`\n${size} (${cells} cells), ${rounds.length} rounds, medians:\n`);
  console.log('| variant | set | step µs | render µs | pass µs | present µs | 250 drops µs | ' +
              'storm tick µs | tick ns/cell |');
  console.log('|---|---|---|---|---|---|---|---|---|');
  for (const v of kVariants) {
    const m = (k) => median(rounds.map((r) => r[v.key][k]));
    console.log(`| ${v.what} | ${rounds[0][v.key].simd} | ${m('step').toFixed(1)} | ` +
                `${m('render').toFixed(1)} | ${m('pass').toFixed(1)} | ${m('present').toFixed(1)} | ` +
                `${m('drops').toFixed(1)} | ` +
                `${m('tick').toFixed(1)} | ` +
                `${(m('tick') * 1000 / cells).toFixed(2)} |`);
  }
  const ratio = (a, b, k) => median(rounds.map((r) => r[a][k] / r[b][k])).toFixed(2);
  console.log('\n| ratio (within each round) | step | render | pass | storm tick |');
  console.log('|---|---|---|---|---|');
  for (const [a, b, what] of [
    ['wasmScalar', 'wasmSimd', 'wasm scalar / wasm SIMD (goal >= 2)'],
    ['wasmSimd', 'nativeSse2', 'wasm SIMD / native sse2 (goal <= 2)'],
    ['wasmSse2', 'wasmSimd', 'wasm sse2 kernels / wasm128 kernels'],
    ['wasmSimd', 'nativeBest', 'wasm SIMD / native best set'],
  ]) {
    console.log(`| ${what} | ${ratio(a, b, 'step')} | ${ratio(a, b, 'render')} | ` +
                `${ratio(a, b, 'pass')} | ` +
                `${ratio(a, b, 'tick')} |`);
  }
}

(async () => {
  const o = options(process.argv.slice(2));
  const server = await serve(o.site, 0);
  const browser = await launch();
  const base = `http://127.0.0.1:${server.address().port}/`;
  let rounds;
  try {
    const page = await openPage(browser, 'about:blank');
    rounds = await measure(o, page, base);
    if (o.page) {
      const pageServer = await serve(o.page, 0);
      const pageUrl = `http://127.0.0.1:${pageServer.address().port}/`;
      o.pageResult = await pageRun(browser, pageUrl, 10);
      o.pageScalar = await pageRun(browser, pageUrl + '?scalar', 10);
      o.waitCost = await waitCost(browser, pageUrl + '?test');
      pageServer.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${new Date().toISOString()}, ${o.rounds} rounds`);
  for (const [size, r] of Object.entries(rounds)) report(size, r);
  if (o.pageResult) {
    console.log(`\nOne wait of GetMessageA (Asyncify's unwind and rewind, one message): ` +
                `${o.waitCost.toFixed(2)} µs`);
    for (const [build, r] of [['SIMD', o.pageResult], ['scalar', o.pageScalar]]) {
      console.log(`The page (${build} build) in rain, 10 s, ${r.ticks} ticks: main thread busy ` +
                  `${r.task.toFixed(0)} µs a tick (script ${r.script.toFixed(0)} µs), ` +
                  `${(r.share * 100).toFixed(1)} % of one core`);
    }
  }
  process.exit(0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
