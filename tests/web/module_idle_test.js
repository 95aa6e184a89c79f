// SPDX-License-Identifier: MIT
// Still water costs nothing: in mode off, once the water rests, the page
// gets no animation-frame request; ticks go on counting the resting
// periods; a drop wakes the surface, and its frame after T ticks equals
// pelluna-render's for the same drops at the same ticks. On the CPU, the
// Worker and, on SwiftShader, the GPU engine. node module_idle_test.js
// --package DIR --render pelluna-render --work DIR --engine cpu|gpu|worker
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {options, checker, run, readCanvasJs} = require('./pelluna_page');
const {readPicture, encodePng} = require('./images');
const {openModulePage, testPicture} = require('./module_harness');

const W = 48, H = 32;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page counts every animation-frame request from here on.
const COUNT_FRAMES = `(() => {
  window.frameRequests = 0;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (fn) => { window.frameRequests++; return raf(fn); };
})()`;

const ATTACH = (engine) => `(async () => {
  const c = document.createElement('canvas');
  c.id = 'c';
  c.style.cssText = 'width: ${W}px; height: ${H}px';
  document.body.append(c);
  const d = pictureData(${W}, ${H});
  window.r = await Ripple.attach(c, {picture: d, paused: true, mode: 'off', resolution: 1, engine: '${engine}'});
  return r.engine;
})()`;

// Waits until no frame has been requested for quiet ms; false after ms.
async function quiet(page, quietMs, ms) {
  const end = Date.now() + ms;
  let last = await page.evaluate('frameRequests'), since = Date.now();
  while (Date.now() < end) {
    await sleep(100);
    const n = await page.evaluate('frameRequests');
    if (n !== last) {
      last = n;
      since = Date.now();
    } else if (Date.now() - since >= quietMs) {
      return true;
    }
  }
  return false;
}

async function main() {
  const opts = options(process.argv.slice(2), ['package', 'render', 'work', 'engine']);
  const c = checker(path.join(opts.work, 'artifacts'));
  fs.mkdirSync(opts.work, {recursive: true});
  const pic = testPicture(W, H);
  const picture = path.join(opts.work, 'picture.png');
  fs.writeFileSync(picture, encodePng(pic));
  const page = await openModulePage({...opts, webgl: opts.engine === 'gpu'}, 'test/');
  try {
    await page.evaluate(`window.pictureRgb = '${pic.rgb.toString('base64')}'`);
    c.check(await page.evaluate(ATTACH(opts.engine)) === opts.engine, `the surface runs on the ${opts.engine} engine`);
    await page.evaluate(COUNT_FRAMES);
    await page.evaluate(`r.drop(24, 16); r.play()`);

    c.check(await quiet(page, 1000, 40000), 'the water comes to rest and the frames stop');
    const [t0, f0] = await page.evaluate('[r.ticks, frameRequests]');
    await sleep(600);
    const [t1, f1] = await page.evaluate('[r.ticks, frameRequests]');
    c.check(f1 === f0, `resting: no frame requested in 600 ms (${f1 - f0})`);
    c.check(t1 - t0 >= 15 && t1 - t0 <= 40, `resting: ticks go on counting (${t1 - t0} in 600 ms)`);

    const woken = await page.evaluate('r.drop(10, 10); r.ticks');
    await sleep(400);
    c.check(await page.evaluate('frameRequests') > f1, 'a drop wakes the surface');
    const end = await page.evaluate('r.pause(); r.ticks');
    c.check(end > woken, `it ticked after the drop (${woken} to ${end})`);
    await page.evaluate('r.step(0)');  // the last tick's frame shows (the Worker's comes later)

    const dir = path.join(opts.work, 'frames');
    fs.rmSync(dir, {recursive: true, force: true});
    execFileSync(opts.render, ['--picture', picture, '--mode', 'off', '--ticks', String(end),
                               '--click', '0:24,16', '--click', `${woken}:10,10`, '--out', `${dir}/`]);
    const want = readPicture(path.join(dir, `frame-${String(end).padStart(5, '0')}.png`));
    const v = await page.evaluate(readCanvasJs('c'));
    const got = {width: v.width, height: v.height, rgb: Buffer.from(v.rgb, 'base64')};
    const same = got.width === want.width && got.height === want.height && got.rgb.equals(want.rgb);
    if (!same) {
      c.save(`frame-${end}-page.png`, got);
      c.save(`frame-${end}-render.png`, want);
    }
    c.check(same, `after ${end} ticks the frame equals pelluna-render's`);
    c.check(page.errors.length === 0, `no script errors (${page.errors.join('; ')})`);
  } finally {
    await page.close();
  }
  return c.failures;
}

run(main);
