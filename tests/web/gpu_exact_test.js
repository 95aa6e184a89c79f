// SPDX-License-Identifier: MIT
// The GPU engine computes what the wasm engine computes, exactly: both maps
// and the frame after every checked tick, for both kernels, tiny and odd and
// large maps, drops on every edge and corner, strengths whose sums wrap 32
// bits, and every automatic mode. In chromium on SwiftShader, headless; with
// --browser webkit in WebKitGTK on Mesa's llvmpipe under Xvfb.
// node gpu_exact_test.js --package DIR [--browser chromium|webkit]
'use strict';
const {openModulePage} = require('./module_harness');
const {SKIP} = require('./xvfb');

const MAX = 2147483647, MIN = -2147483648;
const RAIN = 1, MOVER = 2, STORM = 3;

// Drops on the four corners and the middle of each edge of a w x h map.
function rim(tick, w, h, size, strength) {
  const xs = [0, w >> 1, w - 1], ys = [0, h >> 1, h - 1];
  const out = [];
  for (const y of ys) for (const x of xs) if (x !== xs[1] || y !== ys[1]) out.push([tick, x, y, size, strength]);
  return out;
}

const CASES = [
  {name: '3 x 3', w: 3, h: 3, ticks: 12, drops: [[0, 1, 1, 2, 500], [5, 0, 2, 1, -900]]},
  {name: '3 x 3 wrapping', w: 3, h: 3, ticks: 8, drops: [[0, 1, 1, 2, MAX], [2, 0, 0, 1, MIN]]},
  {name: '4 x 5 rim', w: 4, h: 5, ticks: 10, drops: rim(0, 4, 5, 2, 700)},
  {name: '7 x 7 wide', w: 7, h: 7, wide: true, ticks: 10, drops: [[0, 3, 3, 6, 500], [0, 0, 0, 3, 77]]},
  {name: '6 x 7 wide, nothing to step', w: 6, h: 7, wide: true, ticks: 4, drops: [[0, 3, 3, 9, 500]]},
  {name: '97 x 61 rim and middle', w: 97, h: 61, ticks: 40, every: 3,
   drops: [...rim(0, 97, 61, 10, 500), [1, 48, 30, 25, -3000], [9, 96, 60, 40, 1 << 30]]},
  {name: '97 x 61 wide rim', w: 97, h: 61, wide: true, ticks: 40, every: 3,
   drops: [...rim(0, 97, 61, 10, 500), [4, 50, 3, 13, 40000]]},
  {name: '33 x 17 wrapping sums', w: 33, h: 17, ticks: 24, every: 2,
   drops: [[0, 16, 8, 6, MAX], [0, 0, 8, 4, MIN], [3, 32, 0, 5, 1 << 30], [6, 10, 16, 3, -(1 << 30)]]},
  {name: '33 x 17 wide wrapping sums', w: 33, h: 17, wide: true, ticks: 24, every: 2,
   drops: [[0, 16, 8, 6, MAX], [0, 3, 8, 4, MIN], [3, 29, 3, 5, 1 << 30]]},
  {name: 'huge and odd drops', w: 41, h: 23, ticks: 6,
   drops: [[0, 0, 0, MAX, 300], [1, MIN, 5, MAX, 9], [2, 20, 11, MIN, 5], [3, MAX, MAX, 10, 1], [4, 20, 11, -7, 2]]},
  {name: 'rain', w: 80, h: 50, mode: RAIN, ticks: 90, every: 10, show: true},
  {name: 'storm', w: 80, h: 50, mode: STORM, ticks: 30, every: 5, random: 12345},
  {name: 'moving source', w: 80, h: 50, mode: MOVER, ticks: 60, every: 10, random: 99},
  {name: 'storm, wide', w: 80, h: 50, wide: true, mode: STORM, ticks: 30, every: 5},
  {name: '1000 x 1000 storm', w: 1000, h: 1000, mode: STORM, ticks: 12, every: 4, show: true,
   drops: [[0, 500, 500, 30, 900], [0, 999, 0, 20, 600]]},
  {name: '1001 x 999 wide storm', w: 1001, h: 999, wide: true, mode: STORM, ticks: 9, every: 4},
];

async function main() {
  const args = process.argv.slice(2);
  const pkg = args[args.indexOf('--package') + 1];
  const browser = args.includes('--browser') ? args[args.indexOf('--browser') + 1] : 'chromium';
  const page = await openModulePage({package: pkg, webgl: true, browser}, 'test/gpu.html',
                                     'window.gpuPageReady === true', 20000);
  let failed = 0;
  try {
    // The renderer as the browser names it (WebKit says only "Apple GPU").
    const webgl2 = await page.evaluate(`(() => {
      const gl = document.createElement('canvas').getContext('webgl2');
      const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
      return gl && String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    })()`);
    console.log(`${browser}: ${await page.evaluate('navigator.userAgent')}; WebGL2: ${webgl2 || 'none'}`);
    if (!webgl2 && browser !== 'chromium') {
      // SwiftShader always gives chromium WebGL2; elsewhere its lack is the
      // browser's, and the CPU engine's tests still run.
      console.log(`SKIP: ${browser} gives no WebGL2 context here: no GPU engine to test`);
      await page.close();
      process.exit(SKIP);
    }
    // Where a canvas has WebGL2, the GPU engine must take it.
    if (!await page.evaluate('window.gpuReady')) throw new Error(`${browser} has WebGL2, the GPU engine none`);
    for (const c of CASES) {
      const r = await page.evaluate(`runCase(${JSON.stringify(c)})`);
      // A case that ran no tick or checked nothing proves nothing.
      const ok = !r.error && r.ticks === c.ticks && r.checks > 0;
      if (!ok) ++failed;
      console.log(`${ok ? 'ok' : 'FAIL'} ${c.name}: ${r.ticks} ticks, ${r.checks} checks` +
                  (r.error ? `; ${r.error}` : ''));
    }
    if (page.errors.length) {
      ++failed;
      console.log(`FAIL page errors: ${page.errors.join('; ')}`);
    }
  } finally {
    await page.close();
  }
  console.log(`${CASES.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
