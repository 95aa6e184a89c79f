// SPDX-License-Identifier: MIT
// The engine choice through the public API, on SwiftShader: 'auto' does not
// take a software GPU, a GPU that fails the self-test never shows a frame,
// 60 GPU surfaces share one context, and a lost context moves its surfaces
// to the CPU with no error. node gpu_engine_test.js --package DIR
'use strict';
const {checker, run} = require('./pelluna_page');
const {openModulePage} = require('./module_harness');

const W = 40, H = 30;

// Attaches a paused ripple to a new W x H canvas with a drawn picture and
// options; window.rs[id] is the Ripple.
const ATTACH = (id, options) => `(async () => {
  const c = document.createElement('canvas');
  c.width = ${W}; c.height = ${H}; c.id = '${id}';
  c.style.cssText = 'width: ${W}px; height: ${H}px';
  const g = c.getContext('2d');
  for (let y = 0; y < ${H}; y += 3) { g.fillStyle = 'rgb(' + (y * 8) + ',90,' + (255 - y * 8) + ')'; g.fillRect(0, y, ${W}, 3); }
  g.fillStyle = '#fff'; g.fillRect(10, 5, 4, 20);
  document.body.append(c);
  window.rs = window.rs || {};
  const r = await Ripple.attach(c, {paused: true, mode: 'off', resolution: 1, ...${JSON.stringify(options)}});
  rs['${id}'] = r;
  return r.engine;
})()`;

// Every pixel of canvas id, as a string to compare.
const PIXELS = (id) => `(() => { const c = document.getElementById('${id}');
  return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data).join(); })()`;

// The same drops and steps on each ripple of ids.
const PLAY = (ids) => `(async () => { for (const id of ${JSON.stringify(ids)}) {
  const r = rs[id]; r.drop(20, 15, 12, 900); await r.step(4); r.drop(0, 29, 8, -700); await r.step(5); } })()`;

async function main() {
  const opts = {package: process.argv[process.argv.indexOf('--package') + 1], webgl: true};
  const c = checker(null);
  const page = await openModulePage(opts, 'test/');
  try {
    await page.evaluate(`import('/pkg/gpu.mjs').then((m) => { window.gpuTest = m; })`);

    c.check(await page.evaluate(ATTACH('auto', {})) === 'cpu', "'auto' does not take SwiftShader");
    c.check(await page.evaluate(ATTACH('cpu', {engine: 'cpu'})) === 'cpu', "'cpu' runs on the CPU");

    // A step shader that damps by a sixteenth: the self-test catches it.
    await page.evaluate(`import('/pkg/gpu_shaders.mjs').then((s) => gpuTest.breakGpuForTest({
        STEP_FRAGMENT: s.STEP_FRAGMENT.replace('v >> 5', 'v >> 4')}))`);
    c.check(await page.evaluate(ATTACH('broken', {engine: 'gpu'})) === 'cpu',
            'a GPU that fails the self-test is not used');
    await page.evaluate(`gpuTest.breakGpuForTest({})`);

    // 60 surfaces on the one GPU context, each with the same events: every
    // frame equals the CPU's.
    const ids = Array.from({length: 60}, (_, i) => `g${i}`);
    const engines = [];
    for (const id of ids) engines.push(await page.evaluate(ATTACH(id, {engine: 'gpu'})));
    c.check(engines.every((e) => e === 'gpu'), `60 surfaces run on the GPU (${engines.filter((e) => e === 'gpu').length})`);
    await page.evaluate(PLAY(['cpu', 'broken', ...ids]));
    const want = await page.evaluate(PIXELS('cpu'));
    const start = await page.evaluate(PIXELS('auto'));
    c.check(want !== start, 'the drops changed the frame');
    c.check(await page.evaluate(PIXELS('broken')) === want, 'the fallen-back surface is exact');
    let same = 0;
    for (const id of ids) same += await page.evaluate(PIXELS(id)) === want ? 1 : 0;
    c.check(same === 60, `60 GPU frames equal the CPU's (${same})`);

    // An asked resolution past a million cells: on the GPU it is kept (up
    // to its cap), on the CPU it is held to a million.
    const BIG = (id, engine) => `(async () => {
      const c = document.createElement('canvas');
      c.style.cssText = 'width: 1600px; height: 1000px';
      document.body.append(c);
      const r = await Ripple.attach(c, {picture: new ImageData(64, 40), paused: true, resolution: 1.5,
                                        engine: '${engine}'});
      r.addEventListener('resize', (e) => { r.resized = [e.detail.width, e.detail.height]; });
      rs['${id}'] = r;
      return [r.engine, r.width, r.height];
    })()`;
    const bigGpu = await page.evaluate(BIG('bigGpu', 'gpu'));
    const bigCpu = await page.evaluate(BIG('bigCpu', 'cpu'));
    c.check(bigGpu[0] === 'gpu' && bigGpu[1] * bigGpu[2] > 1000000 && bigGpu[1] * bigGpu[2] <= 4194304,
            `on the GPU an asked resolution gives ${bigGpu[1]} × ${bigGpu[2]} cells, past a million`);
    c.check(bigCpu[1] * bigCpu[2] <= 1000000, `on the CPU it is held to ${bigCpu[1]} × ${bigCpu[2]}`);

    // The context is lost: every GPU surface carries on on the CPU, the big
    // one rebuilt within a million cells, with a resize event.
    await page.evaluate(`gpuTest.loseGpuForTest()`);
    await page.waitFor(`Object.values(rs).every((r) => r.engine === 'cpu')`, 5000);
    const after = await page.evaluate(`[rs.bigGpu.width, rs.bigGpu.height, rs.bigGpu.resized]`);
    c.check(after[0] === bigCpu[1] && after[1] === bigCpu[2] &&
            JSON.stringify(after[2]) === JSON.stringify([bigCpu[1], bigCpu[2]]),
            `after the loss the big surface is ${after[0]} × ${after[1]}, with a resize event`);
    await page.evaluate(`rs.g0.drop(5, 5, 10, 800); rs.g0.step(3)`);
    c.check(await page.evaluate(PIXELS('g0')) !== want, 'after the loss the surface still steps and draws');
    c.check(page.errors.length === 0, `no uncaught errors (${page.errors.join('; ')})`);
  } finally {
    await page.close();
  }
  return c.failures;
}

run(main);
