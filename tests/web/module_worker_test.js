// SPDX-License-Identifier: MIT
// The Worker engine beside the main thread's: the same inputs on an <img>
// ripple of each give the same events, ticks and bytes, through a mode
// change, steps, drops, play and pause, a resize and a new picture; a
// <canvas> target comes back as it was; after destroy() no Worker, canvas
// or listener is left, over rounds of attach and destroy; a page without
// OffscreenCanvas runs 'worker' on the main thread; and a Worker slower
// than the clock is never sent more than a few ticks ahead.
// node module_worker_test.js --package DIR [--browser chromium|firefox]
'use strict';
const {options, checker, run} = require('./pelluna_page');
const {openModulePage} = require('./module_harness');

// Both engines, each on an <img> of its own, driven alike; the events,
// ticks and canvas bytes of each.
const SIDE_BY_SIDE = `(async () => {
  const make = async (engine) => {
    const img = new Image();
    img.src = '/picture.png';
    img.style.cssText = 'width: 120px; height: 80px; display: block';
    document.body.append(img);
    await img.decode();
    const r = await Ripple.attach(img, {engine, paused: true, mode: 'rain', resolution: 1});
    const events = [];
    for (const type of ['modechange', 'pause', 'play', 'drop', 'resize', 'picturechange', 'destroy'])
      r.addEventListener(type, (ev) => events.push(type + (ev.detail ? ':' + JSON.stringify(ev.detail) : '')));
    return {img, r, events};
  };
  const sides = [await make('cpu'), await make('worker')];
  const bytes = (r) => {
    const c = r.canvas;
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data).join();
  };
  const out = {engines: sides.map((s) => s.r.engine), frames: []};
  const all = (f) => Promise.all(sides.map(f));
  const look = () => out.frames.push(sides.map((s) => [s.r.ticks, s.r.width, s.r.height, bytes(s.r)]));
  await all((s) => s.r.step(4));
  look();
  for (const s of sides) { s.r.setMode('storm'); s.r.drop(30, 20, 12, 2000); s.r.drop(0, 79); }
  await all((s) => s.r.step(7));
  look();
  // Play and pause within one task: no tick runs between.
  for (const s of sides) { s.r.play(); s.r.pause(); s.r.setMode('off'); }
  await all((s) => s.r.step(3));
  look();
  await all((s) => new Promise((resolve) => {
    s.r.addEventListener('resize', resolve, {once: true});
    s.img.style.width = '90px';
  }));
  for (const s of sides) s.r.drop(45, 40, 20, -3000);
  await all((s) => s.r.step(6));
  look();
  await all((s) => s.r.setPicture('/cors/picture.png'));
  for (const s of sides) s.r.drop(10, 10, 8, 900);
  await all((s) => s.r.step(5));
  look();
  out.events = sides.map((s) => s.events.join(' '));
  for (const s of sides) { s.r.destroy(); s.img.remove(); }
  return out;
})()`;

// A painted <canvas>: what it is before, during and after a Worker ripple.
const CANVAS_BACK = `(async () => {
  const c = document.createElement('canvas');
  c.width = 64; c.height = 40;
  c.style.cssText = 'width: 128px; border: 1px solid';
  const g = c.getContext('2d');
  for (let i = 0; i < 8; ++i) { g.fillStyle = 'hsl(' + i * 45 + ' 80% 50%)'; g.fillRect(i * 8, (i * 5) % 40, 16, 12); }
  document.body.append(c);
  const state = () => [c.width, c.height, c.getAttribute('style'),
                       Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data).join()].join('|');
  const before = state();
  const r = await Ripple.attach(c, {engine: 'worker', paused: true, mode: 'storm'});
  const engine = r.engine;
  r.drop(20, 20, 10, 3000);
  await r.step(4);
  const during = state();
  r.destroy();
  const out = {engine, changed: during !== before, back: state() === before, ctx: c.getContext('2d') !== null};
  c.remove();
  return out;
})()`;

// Rounds of attach and destroy on the Worker: the page's heap, its canvases
// and the module's Workers as they were before.
const ROUNDS = `(async () => {
  const img = new Image();
  img.src = '/picture.png';
  img.id = 'rounds';
  document.body.append(img);
  await img.decode();
  const dom = document.body.innerHTML;
  const before = await Ripple.stats();
  let during = 0;
  for (let i = 0; i < 20; ++i) {
    const r = await Ripple.attach(img, {engine: 'worker', mode: ['rain', 'storm', 'mover', 'off'][i % 4]});
    r.drop(10, 10);
    during = Math.max(during, (await Ripple.stats()).workers);
    if (i % 2) { r.pause(); r.step(2); }  // destroyed with its frame in flight
    r.destroy();
  }
  const after = await Ripple.stats();
  return {before, after, during, dom: document.body.innerHTML === dom, canvases: document.querySelectorAll('canvas').length};
})()`;

// The event listeners on the element that expression gives, through DevTools.
async function listenersOn(page, expression) {
  const {result} = await page.send('Runtime.evaluate', {expression});
  const {listeners} = await page.send('DOMDebugger.getEventListeners', {objectId: result.objectId});
  return listeners.map((l) => l.type).sort().join();
}

const DROPS_ON_WORKER = `(async () => {
  const c = document.createElement('canvas');
  c.style.cssText = 'width: 60px; height: 40px';
  document.body.append(c);
  window.picture = new ImageData(60, 40);
  for (let i = 0; i < picture.data.length; ++i) picture.data[i] = i % 4 === 3 ? 255 : (i * 7) % 251;
  window.listenedCanvas = c;
  window.rw = await Ripple.attach(c, {engine: 'worker', picture, paused: true, resolution: 1});
  return rw.engine;
})()`;

async function main() {
  const opts = options(process.argv.slice(2), ['package']);
  const c = checker(opts.artifacts);
  const chromium = (opts.browser || 'chromium') === 'chromium';
  const page = await openModulePage(opts);
  try {
    const s = await page.evaluate(SIDE_BY_SIDE);
    c.check(s.engines.join() === 'cpu,worker', `the engines: ${s.engines.join(', ')}`);
    s.frames.forEach(([cpu, worker], i) => {
      c.check(cpu.join('|') === worker.join('|') && worker[0] > 0,
              `look ${i + 1}: the Worker's ticks, size and bytes are the main thread's ` +
              `(${cpu.slice(0, 3).join(' ')} / ${worker.slice(0, 3).join(' ')})`);
    });
    c.check(s.events[0] === s.events[1] && /resize/.test(s.events[1]) && /picturechange/.test(s.events[1]),
            `the same events: ${s.events[1]}`);

    const k = await page.evaluate(CANVAS_BACK);
    c.check(k.engine === 'worker' && k.changed && k.back && k.ctx,
            `<canvas> target on the Worker: rippled ${k.changed}, given back as it was ${k.back}, 2D ${k.ctx}`);

    const m = await page.evaluate(ROUNDS);
    c.check(m.during === 1 && m.before.workers === 0 && m.after.workers === 0,
            `20 rounds: a Worker while attached (${m.during}), none before or after (${m.after.workers})`);
    c.check(m.after.heapBytes === m.before.heapBytes && m.after.surfaces === 0 && m.dom && m.canvases === 0,
            `20 rounds: heap ${m.before.heapBytes} -> ${m.after.heapBytes} bytes, ${m.after.surfaces} surfaces, ` +
            `${m.canvases} canvases left, the DOM as it was ${m.dom}`);

    await page.evaluate(DROPS_ON_WORKER);
    if (chromium) {
      const attached = await listenersOn(page, 'listenedCanvas');
      await page.evaluate('rw.destroy()');
      const left = await listenersOn(page, 'listenedCanvas');
      c.check(attached !== '' && left === '', `listeners on the canvas: ${attached} while attached, ` +
              `'${left}' after destroy`);
    } else {
      await page.evaluate('rw.destroy()');
    }
    c.check(await page.evaluate('Ripple.stats().then((s) => s.workers)') === 0, 'no Worker after destroy');
    c.check(page.errors.length === 0, `no uncaught errors (${page.errors.join('; ')})`);
  } finally {
    await page.close();
  }

  // Without OffscreenCanvas: the main thread, and it still ripples.
  const bare = await openModulePage(opts, 'test/?nooffscreen');
  try {
    const engine = await bare.evaluate(DROPS_ON_WORKER);
    const moved = await bare.evaluate(`(async () => {
      const before = Array.from(listenedCanvas.getContext('2d').getImageData(0, 0, 60, 40).data).join();
      rw.drop(30, 20, 10, 3000);
      await rw.step(12);
      return before !== Array.from(listenedCanvas.getContext('2d').getImageData(0, 0, 60, 40).data).join();
    })()`);
    const workers = await bare.evaluate('Ripple.stats().then((s) => s.workers)');
    c.check(engine === 'cpu' && moved && workers === 0,
            `no OffscreenCanvas: 'worker' runs on the ${engine} engine, ripples ${moved}, ${workers} Workers`);
    c.check(bare.errors.length === 0, `no uncaught errors (${bare.errors.join('; ')})`);
  } finally {
    await bare.close();
  }

  // A slow Worker (configured to a script that wastes 60 ms a batch):
  // the page's ticks wait for it instead of piling up.
  const slow = await openModulePage(opts, 'test/');
  try {
    const lag = await slow.evaluate(`(async () => {
      Ripple.configure({workerUrl: '/test/slow-worker.mjs'});
      const c = document.createElement('canvas');
      c.style.cssText = 'width: 200px; height: 120px';
      document.body.append(c);
      const r = await Ripple.attach(c, {engine: 'worker', mode: 'storm', resolution: 1});
      let most = 0;
      for (let i = 0; i < 30; ++i) {
        await new Promise((res) => setTimeout(res, 50));
        most = Math.max(most, r.ticks - r._worker.ticksDone());
      }
      const out = [r.engine, r.ticks, most];
      r.destroy();
      return out;
    })()`);
    c.check(lag[0] === 'worker' && lag[1] > 5 && lag[2] <= 12,
            `a slow Worker: ${lag[1]} ticks in 1.5 s, at most ${lag[2]} ahead of the Worker`);
    c.check(slow.errors.length === 0, `no uncaught errors (${slow.errors.join('; ')})`);
  } finally {
    await slow.close();
  }
  return c.failures;
}

run(main);
