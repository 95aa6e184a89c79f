// SPDX-License-Identifier: MIT
// What a person meets on a page with the module: on an emulated phone
// (390 x 844, scale 3, touch) a tap lands on the cell under it and touches
// on an interactive ripple neither scroll nor zoom the page, where a
// non-interactive one lets them; prefers-reduced-motion starts paused; an
// instance out of view or on a hidden page makes no ticks, and in view it
// ticks on the 30 ms period. node module_behaviour_test.js --package DIR
// [--artifacts DIR]
'use strict';
const {options, checker, run} = require('./pelluna_page');
const {openModulePage} = require('./module_harness');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Two ripples over full-width images, the second not interactive, on a page
// tall enough to scroll; the drops the first reports are kept.
const PHONE_PAGE = `(async () => {
  document.body.innerHTML = '<img id="a" src="/picture.png" style="display:block; width:100%; margin-top: 10.3px">' +
    '<div style="height: 600px"></div>' +
    '<img id="b" src="/picture.png" style="display:block; width:100%">' +
    '<div style="height: 2000px"></div>';
  const a = await Ripple.attach(document.getElementById('a'), {mode: 'off'});
  const b = await Ripple.attach(document.getElementById('b'), {mode: 'off', interactive: false});
  window.drops = [];
  window.modes = [];
  a.addEventListener('drop', (ev) => drops.push([ev.detail.x, ev.detail.y]));
  a.addEventListener('modechange', (ev) => modes.push(ev.detail.mode));
  window.phone = {a, b};
  const box = document.getElementById('a').getBoundingClientRect();
  return {cells: [a.width, a.height], box: [box.left, box.top, box.width, box.height],
          rendering: getComputedStyle(a.canvas).imageRendering};
})()`;

const VIEW = '[scrollY, visualViewport.scale]';

// Touches carry their own times, 20 ms apart, so that a loaded machine's
// latency between two DevTools calls does not turn a tap into a press.
let touchTime = Date.now() / 1000;
async function touch(page, type, points) {
  touchTime += 0.02;
  await page.send('Input.dispatchTouchEvent',
                  {type, timestamp: touchTime, touchPoints: points.map(([x, y], id) => ({x, y, id}))});
}

async function swipe(page, x, y0, y1) {
  await touch(page, 'touchStart', [[x, y0]]);
  for (let i = 1; i <= 8; ++i) await touch(page, 'touchMove', [[x, y0 + (y1 - y0) * i / 8]]);
  await touch(page, 'touchEnd', []);
  await sleep(200);
}

// Two fingers put down around (x, y) and spread apart.
async function pinch(page, x, y) {
  await touch(page, 'touchStart', [[x - 15, y], [x + 15, y]]);
  for (let i = 1; i <= 10; ++i) await touch(page, 'touchMove', [[x - 15 - 10 * i, y], [x + 15 + 10 * i, y]]);
  await touch(page, 'touchEnd', []);
  await sleep(200);
}

// A button in a rippling background keeps its taps; the rest of it drops.
// Run before any pinch has zoomed the page, where taps at layout
// coordinates would miss.
async function heroTaps(c, page) {
  const hero = await page.evaluate(`(async () => {
    document.body.innerHTML = '<section id="hero" style="background: url(/picture.png); height: 300px">' +
      '<button id="go" style="margin: 40px">Go</button></section>';
    window.clicks = 0;
    document.getElementById('go').onclick = () => clicks++;
    const r = await Ripple.attach(document.getElementById('hero'), {mode: 'off'});
    window.heroDrops = 0;
    r.addEventListener('drop', () => heroDrops++);
    window.heroRipple = r;
    const b = document.getElementById('go').getBoundingClientRect();
    return [b.left + b.width / 2, b.top + b.height / 2];
  })()`);
  // A phone's click follows the touch only after its double-tap wait, later
  // still on a loaded machine: each tap's effect is awaited by a deadline.
  const settled = (expression) => page.waitFor(expression, 5000).catch(() => false);
  await touch(page, 'touchStart', [hero]);
  await touch(page, 'touchEnd', []);
  await settled('clicks > 0');
  await touch(page, 'touchStart', [[300, 250]]);
  await touch(page, 'touchEnd', []);
  await settled('heroDrops > 0');
  await sleep(100);
  const counts = await page.evaluate('[clicks, heroDrops]');
  c.check(counts.join() === '1,1', `phone: a tap on a button in the hero clicks it, one beside it drops (${counts})`);
  await page.evaluate('heroRipple.destroy(); document.body.innerHTML = ""');
}

async function phone(c, page) {
  await page.send('Emulation.setDeviceMetricsOverride', {width: 390, height: 844, deviceScaleFactor: 3, mobile: true});
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  await heroTaps(c, page);
  const p = await page.evaluate(PHONE_PAGE);
  c.check(p.cells[0] === 1170 && p.rendering !== 'pixelated',
          `phone: a ${p.box[2]} CSS pixel wide image gets ${p.cells.join(' × ')} cells, drawn ${p.rendering}`);
  // Taps near the corners of the box and in it, against the cells expected.
  const [left, top, width, height] = p.box;
  const taps = [[0.3, 0.2], [width - 0.4, height - 0.3], [width / 3 + 0.1, height / 2 + 0.2]];
  const want = taps.map(([x, y]) => [Math.floor(x * p.cells[0] / width), Math.floor(y * p.cells[1] / height)]);
  for (const [x, y] of taps) {
    await touch(page, 'touchStart', [[left + x, top + y]]);
    await touch(page, 'touchEnd', []);
  }
  const drops = await page.evaluate('drops');
  c.check(JSON.stringify(drops) === JSON.stringify(want),
          `phone: taps land on the cells under them (${JSON.stringify(drops)}, want ${JSON.stringify(want)})`);
  await touch(page, 'touchStart', [[left + 50, top + 50], [left + 150, top + 60]]);
  await touch(page, 'touchEnd', []);
  c.check((await page.evaluate('modes')).join() === 'rain', 'phone: a two-finger tap moves to the next mode');

  await swipe(page, left + 200, top + 200, top + 20);
  const still = await page.evaluate(VIEW);
  await pinch(page, left + 195, top + 120);
  const unzoomed = await page.evaluate(VIEW);
  c.check(still[0] === 0 && unzoomed[1] === 1,
          `phone: a swipe and a pinch on the interactive ripple: scroll ${still[0]}, zoom ${unzoomed[1]}`);
  c.check((await page.evaluate('drops.length')) === 3, 'phone: the swipe and the pinch made no drop');

  // The non-interactive one, brought up, lets the page scroll.
  const bTop = await page.evaluate(`document.getElementById('b').getBoundingClientRect().top`);
  await page.evaluate(`scrollTo(0, ${Math.round(bTop - 100)})`);
  const y0 = await page.evaluate('scrollY');
  await swipe(page, 200, 300, 100);
  const y1 = await page.evaluate('scrollY');
  c.check(y1 > y0 + 50, `phone: a swipe over the non-interactive ripple scrolls the page (${y0} -> ${y1})`);
  await pinch(page, 195, 200);
  const zoom = (await page.evaluate(VIEW))[1];
  c.check(zoom > 1.2, `phone: a pinch over the non-interactive ripple zooms the page (${zoom})`);
  await page.evaluate('phone.a.destroy(); phone.b.destroy(); document.body.innerHTML = ""; scrollTo(0, 0)');

  await page.send('Emulation.clearDeviceMetricsOverride');
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: false});
}

async function reducedMotion(c, page) {
  await page.send('Emulation.setEmulatedMedia', {features: [{name: 'prefers-reduced-motion', value: 'reduce'}]});
  const r = await page.evaluate(`(async () => {
    const img = new Image(); img.src = '/picture.png'; document.body.append(img);
    const r = await Ripple.attach(img);
    await new Promise((done) => setTimeout(done, 300));
    const out = [r.paused, r.ticks];
    r.destroy(); img.remove();
    return out;
  })()`);
  await page.send('Emulation.setEmulatedMedia', {features: []});
  c.check(r[0] === true && r[1] === 0, `reduced motion: starts paused, ${r[1]} ticks in 0.3 s`);
}

// Ticks in ms of wall time of ripple name, measured in the page.
const TICKS_IN = (name, ms) => `(async () => {
  const t0 = vis.${name}.ticks;
  await new Promise((r) => setTimeout(r, ${ms}));
  return vis.${name}.ticks - t0;
})()`;

async function visibility(c, page) {
  await page.evaluate(`(async () => {
    document.body.innerHTML = '<img id="near" src="/picture.png"><div style="height: 3000px"></div>' +
      '<img id="far" src="/picture.png">';
    window.vis = {near: await Ripple.attach(document.getElementById('near')),
                  far: await Ripple.attach(document.getElementById('far'))};
  })()`);
  await sleep(200);
  const near = await page.evaluate(TICKS_IN('near', 600));
  const far = await page.evaluate(TICKS_IN('far', 600));
  c.check(near >= 3 && near <= 22, `in view: ${near} ticks in 0.6 s (30 ms period, none faster)`);
  c.check(far === 0, `out of view: ${far} ticks in 0.6 s`);
  await page.evaluate(`document.getElementById('far').scrollIntoView()`);
  await sleep(200);
  const farNow = await page.evaluate(TICKS_IN('far', 600));
  const nearNow = await page.evaluate(TICKS_IN('near', 600));
  c.check(farNow >= 3 && nearNow === 0, `scrolled: the far one ticks (${farNow}), the near one stops (${nearNow})`);

  // Another tab in front hides this page.
  const {targetId} = await page.browser.send('Target.createTarget', {url: 'about:blank'});
  await sleep(300);
  const hidden = await page.evaluate(`(async () => {
    const t0 = vis.far.ticks;
    await new Promise((r) => setTimeout(r, 800));
    return [document.visibilityState, vis.far.ticks - t0];
  })()`);
  const {targetInfos} = await page.browser.send('Target.getTargets');
  const ours = targetInfos.find((t) => t.type === 'page' && t.url.startsWith(page.origin));
  await page.browser.send('Target.activateTarget', {targetId: ours.targetId});
  await page.browser.send('Target.closeTarget', {targetId});
  await sleep(300);
  const back = await page.evaluate(TICKS_IN('far', 300));
  c.check(hidden[0] === 'hidden' && hidden[1] === 0, `hidden page (${hidden[0]}): ${hidden[1]} ticks in 0.8 s`);
  c.check(back >= 1 && back <= 12, `back in front: ${back} ticks in 0.3 s, no burst`);
  await page.evaluate('vis.near.destroy(); vis.far.destroy(); document.body.innerHTML = ""');
}

async function main() {
  const opts = options(process.argv.slice(2), ['package']);
  const c = checker(opts.artifacts);
  const page = await openModulePage(opts);
  try {
    await phone(c, page);
    await reducedMotion(c, page);
    await visibility(c, page);
    c.check(page.errors.length === 0, `no uncaught errors (${page.errors.join('; ')})`);
  } finally {
    await page.close();
  }
  return c.failures;
}

run(main);
