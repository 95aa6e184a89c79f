// SPDX-License-Identifier: MIT
// Pointer trails in headless chromium, from real mouse and touch input
// through the DevTools protocol: drops lie along the path (a single fast
// move included), each tick takes a bounded few, the frames equal
// pelluna-render's for the same drops, the element's trail attribute
// switches them, a running surface ripples from them, and the options'
// wrong types and ranges are refused.
// node module_trail_test.js --package DIR --render pelluna-render --work DIR
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {options, checker, run, readCanvasJs} = require('./pelluna_page');
const {readPicture, encodePng} = require('./images');
const {openModulePage, testPicture} = require('./module_harness');

const W = 96, H = 64, LEFT = 30, TOP = 20;  // the canvas's cells are CSS pixels at (LEFT, TOP)
const SPACING = 6, PER_TICK = 4, QUEUE = 32;

// A paused canvas with trails on, its drops logged with the tick they came in.
const ATTACH = `(async () => {
  const c = document.createElement('canvas');
  c.id = 'trail';
  c.style.cssText = 'position: absolute; left: ${LEFT}px; top: ${TOP}px; width: ${W}px; height: ${H}px';
  document.body.append(c);
  const d = pictureData(${W}, ${H});
  const r = await Ripple.attach(c, {picture: d, paused: true, resolution: 1, trail: true,
                                    trailSpacing: ${SPACING}, trailStrength: 500});
  window.r = r;
  window.drops = [];
  r.addEventListener('drop', (ev) => drops.push({tick: r.ticks, ...ev.detail}));
  return [r.width, r.height, r.trail];
})()`;

// Cell point (x, y) of the canvas in viewport CSS pixels.
const css = ([x, y]) => [LEFT + x, TOP + y];
const mouse = (page, p) => page.send('Input.dispatchMouseEvent',
                                     {type: 'mouseMoved', x: css(p)[0], y: css(p)[1], button: 'none'});
const touch = (page, type, p) => page.send('Input.dispatchTouchEvent',
                                           {type, touchPoints: p ? [{x: css(p)[0], y: css(p)[1]}] : []});
const drops = (page) => page.evaluate('drops');

// Distance of cell (x, y)'s centre from the polyline through points.
function offPath([x, y], points) {
  let best = Infinity;
  for (let i = 1; i < points.length; ++i) {
    const [ax, ay] = points[i - 1], [bx, by] = points[i], dx = bx - ax, dy = by - ay;
    const t = Math.max(0, Math.min(1, ((x + 0.5 - ax) * dx + (y + 0.5 - ay) * dy) / (dx * dx + dy * dy)));
    best = Math.min(best, Math.hypot(x + 0.5 - ax - t * dx, y + 0.5 - ay - t * dy));
  }
  return best;
}
const pathLength = (points) => points.slice(1).reduce((s, p, i) => s + Math.hypot(p[0] - points[i][0], p[1] - points[i][1]), 0);

// Steps until the queue is empty; the drops of each tick.
async function drain(page, c, label) {
  const before = (await drops(page)).length;
  const perTick = [];
  for (let i = 0; i < QUEUE / PER_TICK + 2; ++i) {
    const n = (await drops(page)).length;
    await page.evaluate('r.step()');
    perTick.push((await drops(page)).length - n);
  }
  c.check(Math.max(...perTick) <= PER_TICK && perTick[perTick.length - 1] === 0,
          `${label}: at most ${PER_TICK} drops a tick (${perTick.join(' ')})`);
  return (await drops(page)).slice(before);
}

// The path's drops: the count one spacing apart, each within a cell of the path.
function checkPath(c, label, got, points) {
  const want = Math.floor((pathLength(points) - SPACING) / SPACING) + 1;
  const far = got.filter((d) => offPath([d.x, d.y], points) > 1.5);
  const gaps = got.slice(1).map((d, i) => Math.hypot(d.x - got[i].x, d.y - got[i].y));
  c.check(got.length === want && far.length === 0 && gaps.every((g) => g > SPACING - 2 && g < SPACING + 2),
          `${label}: ${got.length} drops (want ${want}) on the path, ${far.length} off it, ` +
          `gaps ${Math.min(...gaps).toFixed(1)} to ${Math.max(...gaps).toFixed(1)}`);
}

function renderFrames(opts, ticks, all) {
  const dir = path.join(opts.work, 'render');
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  const args = ['--picture', path.join(opts.work, 'picture.png'), '--ticks', String(ticks), '--mode', 'rain'];
  for (const d of all) args.push('--click', `${d.tick}:${d.x},${d.y}`);
  execFileSync(opts.render, [...args, '--out', dir + '/'], {stdio: 'inherit'});
  return (t) => readPicture(path.join(dir, `frame-${String(t).padStart(5, '0')}.png`));
}

async function pointerPaths(c, page) {
  // A mouse that comes in, then one fast move of 89 cells in a single event.
  const line = [[5.5, 10.5], [85.5, 50.5]];
  await mouse(page, [-20, 10.5]);
  for (const p of line) await mouse(page, p);
  checkPath(c, 'one fast mouse move', await drain(page, c, 'mouse'), line);

  // The mouse leaves; a finger drags an L and lifts (no tap drop).
  await mouse(page, [-20, 10.5]);
  const ell = [[10.5, 55.5], [50.5, 55.5], [50.5, 15.5]];
  await touch(page, 'touchStart', ell[0]);
  for (const p of ell.slice(1)) await touch(page, 'touchMove', p);
  await touch(page, 'touchEnd', null);
  checkPath(c, 'a touch drag', await drain(page, c, 'touch'), ell);

  // Many fast moves within one tick: the queue keeps the newest few.
  await mouse(page, [2.5, 2.5]);
  for (let i = 0; i < 12; ++i) await mouse(page, [i % 2 ? 2.5 : 93.5, 2.5 + 5 * i]);
  const burst = await drain(page, c, 'a burst');
  const end = burst[burst.length - 1];
  c.check(burst.length === QUEUE && offPath([end.x, end.y], [[93.5, 52.5], [2.5, 57.5]]) <= 1.5,
          `a burst: the newest ${burst.length} drops of ~180 come, the last at (${end.x}, ${end.y})`);
  await mouse(page, [-20, 10.5]);
}

// Trails and the frames: every tick's canvas against pelluna-render's.
async function exactness(c, page, opts) {
  const all = await drops(page);
  const ticks = await page.evaluate('r.ticks');
  c.check(all.every((d) => d.size === 10 && d.strength === 500), 'trail drops have dropSize and trailStrength');
  const want = renderFrames(opts, ticks + 5, all);
  await page.evaluate('r.step(5)');
  const v = await page.evaluate(readCanvasJs('trail'));
  const got = {width: v.width, height: v.height, rgb: Buffer.from(v.rgb, 'base64')};
  const exp = want(ticks + 5), picture = want(0);
  const same = got.width === exp.width && got.height === exp.height && got.rgb.equals(exp.rgb);
  if (!same) {
    c.save('trail-page.png', got);
    c.save('trail-render.png', exp);
  }
  c.check(same && !exp.rgb.equals(picture.rgb),
          `after ${all.length} trail drops in ${ticks} ticks the frame equals pelluna-render's`);
}

// The element: no trail without the attribute, drops once it is set.
const ELEMENT = `(async () => {
  const el = document.createElement('pelluna-ripple');
  el.setAttribute('src', '/picture.png');
  el.setAttribute('paused', '');
  el.setAttribute('trail-spacing', '4');
  el.style.cssText = 'position: absolute; left: 300px; top: 20px; width: 96px; height: 64px';
  document.body.append(el);
  const r = await el.ready;
  window.el = el;
  window.elDrops = 0;
  r.addEventListener('drop', () => elDrops++);
  return r.trail;
})()`;

async function element(c, page) {
  const before = await page.evaluate(ELEMENT);
  const sweep = async () => {
    for (const x of [305, 330, 360, 390]) await page.send('Input.dispatchMouseEvent', {type: 'mouseMoved', x, y: 50, button: 'none'});
    await page.evaluate('el.ripple.step(12)');
    return page.evaluate('elDrops');
  };
  const off = await sweep();
  await page.evaluate(`el.trail = true`);
  const on = await sweep();
  c.check(before === false && off === 0 && on > 0 && await page.evaluate('el.ripple.trail'),
          `the element: no trail by default (${off} drops), ${on} with the attribute trail`);
  await page.evaluate('el.remove()');
}

// Running on the browser's clock from still water: a sweep ripples it.
const RUNNING = `(async () => {
  const c = document.createElement('canvas');
  c.style.cssText = 'position: absolute; left: 30px; top: 200px; width: 96px; height: 64px';
  document.body.append(c);
  const picture = new ImageData(Uint8ClampedArray.from({length: 96 * 64 * 4}, (_, i) => (i % 4 === 3 ? 255 : (i * 37) & 255)), 96, 64);
  window.run = await Ripple.attach(c, {picture, mode: 'off', resolution: 1, trail: true});
  window.runCanvas = c;
  return true;
})()`;
const CANVAS_SUM = `(() => {
  const d = runCanvas.getContext('2d').getImageData(0, 0, 96, 64).data;
  let s = 0;
  for (let i = 0; i < d.length; ++i) s = (s * 31 + d[i]) >>> 0;
  return s;
})()`;

async function running(c, page) {
  await page.evaluate(RUNNING);
  await new Promise((r) => setTimeout(r, 300));
  const still = await page.evaluate(CANVAS_SUM);
  const drops0 = await page.evaluate('run.ticks');
  for (let x = 35; x < 120; x += 10) await page.send('Input.dispatchMouseEvent', {type: 'mouseMoved', x, y: 232, button: 'none'});
  await new Promise((r) => setTimeout(r, 300));
  const moved = await page.evaluate(CANVAS_SUM);
  c.check(still !== moved && await page.evaluate('run.ticks') > drops0,
          'a running surface in mode off ripples where the mouse went');
  await page.evaluate('run.destroy()');
}

// Wrong options: [options or a setter, the error's name, a part of its message].
const REFUSED = [
  ['{trail: "yes"}', 'TypeError', 'trail takes true or false'],
  ['{trail: 1}', 'TypeError', 'trail takes true or false'],
  ['{trailSpacing: 0}', 'RangeError', 'trailSpacing 0 is outside 1 to 2147483647'],
  ['{trailSpacing: 2.5}', 'TypeError', 'trailSpacing takes a whole number'],
  ['{trailSpacing: "8"}', 'TypeError', 'trailSpacing takes a whole number, not "8"'],
  ['{trailStrength: NaN}', 'TypeError', 'trailStrength takes a whole number, not NaN'],
  ['{trailStrength: 2 ** 31}', 'RangeError', 'trailStrength 2147483648 is outside -2147483648 to 2147483647'],
  ['set: "on"', 'TypeError', 'trail takes true or false'],
];

async function refused(c, page) {
  for (const [what, name, text] of REFUSED) {
    const js = what.startsWith('set: ') ? `(async () => { r.trail = ${what.slice(5)}; })()` :
        `Ripple.attach(document.createElement('canvas'), ${what})`;
    const got = await page.evaluate(`${js}.then(() => 'accepted', (e) => e.name + ': ' + e.message)`);
    c.check(got.startsWith(name) && got.includes(text), `${what}: ${got}`);
  }
}

async function main() {
  const opts = options(process.argv.slice(2), ['package', 'render', 'work']);
  const c = checker(path.join(opts.work, 'artifacts'));
  fs.mkdirSync(opts.work, {recursive: true});
  const pic = testPicture(W, H);
  fs.writeFileSync(path.join(opts.work, 'picture.png'), encodePng(pic));
  const page = await openModulePage(opts, 'test/');
  try {
    await page.evaluate(`window.pictureRgb = '${pic.rgb.toString('base64')}'`);
    const size = await page.evaluate(ATTACH);
    c.check(size.join() === `${W},${H},true`, `a ${size[0]} × ${size[1]} surface with trails`);
    await pointerPaths(c, page);
    await exactness(c, page, opts);
    await refused(c, page);
    await page.evaluate('r.destroy()');
    await element(c, page);
    await running(c, page);
    c.check(page.errors.length === 0, `no script errors (${page.errors.join('; ')})`);
  } finally {
    await page.close();
  }
  return c.failures;
}

run(main);
