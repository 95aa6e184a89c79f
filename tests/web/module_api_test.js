// SPDX-License-Identifier: MIT
// The module's API in headless chromium: the three kinds of target, every
// method and property with its events in order, attach after destroy, the
// errors (each a rejection naming its cause, the DOM left as it was), and
// 200 rounds of attach and destroy leaving the wasm heap and the DOM as
// they were. node module_api_test.js --package DIR [--artifacts DIR]
'use strict';
const {options, checker, run} = require('./pelluna_page');
const {openModulePage} = require('./module_harness');

// Attaches to an <img>, drives every method and records the events.
const IMG_API = `(async () => {
  const img = new Image();
  img.src = '/picture.png';
  img.style.cssText = 'width: 192px; height: 128px; border: 2px solid; padding: 3px; margin: 7px';
  document.body.append(img);
  const r = await Ripple.attach(img, {paused: true, resolution: 1});
  const events = [];
  for (const type of ['modechange', 'pause', 'play', 'drop', 'resize', 'picturechange', 'destroy'])
    r.addEventListener(type, (ev) => events.push(type + (ev.detail && ev.detail.mode ? ':' + ev.detail.mode : '')));
  const box = img.getBoundingClientRect(), cbox = r.canvas.getBoundingClientRect();
  const out = {width: r.width, height: r.height, mode: r.mode, paused: r.paused,
               overlay: r.canvas.previousElementSibling === img,
               placed: [cbox.left - box.left, cbox.top - box.top, cbox.width, cbox.height]};
  const throws = (f) => { try { f(); return null; } catch (e) { return e.message; } };
  r.setMode('storm');
  r.pause();  // already paused: no event
  await r.step(3);
  out.ticks = r.ticks;
  r.play();
  out.stepWhilePlaying = throws(() => r.step());
  out.badMode = throws(() => r.setMode('hail'));
  r.pause();
  r.drop(96, 64);
  await r.setPicture('/cors/picture.png');
  out.afterPicture = [r.width, r.height, r.mode];
  out.readonly = throws(() => { 'use strict'; r.width = 5; });
  r.destroy();
  r.destroy();  // a second destroy does nothing
  out.afterDestroy = throws(() => r.drop(1, 1));
  out.removed = !r.canvas.isConnected && img.isConnected;
  out.events = events;
  const again = await Ripple.attach(img, {mode: 'mover', kernel: 'wide'});
  out.again = [again.mode, again.paused, again.canvas.isConnected];
  again.destroy();
  out.left = document.body.querySelectorAll('canvas').length;
  img.remove();
  return out;
})()`;

// A hero with a CSS background and text: the canvas goes under the text;
// destroy gives back the element's own markup.
const BACKGROUND = `(async () => {
  const hero = document.createElement('section');
  hero.style.cssText = "background: url('/picture.png') center / cover; height: 150px; color: white";
  hero.innerHTML = '<h1 id="title">Over the water</h1>';
  document.body.append(hero);
  const before = hero.outerHTML;
  const r = await Ripple.attach(hero, {resolution: 1});
  const h1 = document.getElementById('title').getBoundingClientRect();
  const top = document.elementFromPoint(h1.left + 5, h1.top + h1.height / 2);
  const out = {first: hero.firstElementChild === r.canvas, textOnTop: top.id === 'title',
               size: [r.width, r.height, hero.clientWidth, hero.clientHeight]};
  r.destroy();
  out.restored = hero.outerHTML === before;
  hero.remove();
  return out;
})()`;

// A canvas without a picture: its present drawing is the picture.
const CANVAS_OWN = `(async () => {
  const c = document.createElement('canvas');
  c.width = 40; c.height = 30;
  const g = c.getContext('2d');
  g.fillStyle = 'rgb(10, 200, 30)'; g.fillRect(0, 0, 40, 30);
  document.body.append(c);
  const r = await Ripple.attach(c, {paused: true, resolution: 1});
  const px = Array.from(c.getContext('2d').getImageData(20, 15, 1, 1).data);
  const out = {size: [r.width, r.height], px};
  r.destroy();
  c.remove();
  return out;
})()`;

// Each bad attach: the message, whether the DOM changed.
const ERROR = (setup, call) => `(async () => {
  ${setup}
  const before = document.body.innerHTML;
  try {
    await ${call};
    return {resolved: true};
  } catch (e) {
    await new Promise((r) => setTimeout(r, 50));
    return {isError: e instanceof Error, message: e.message, same: document.body.innerHTML === before};
  }
})()`;

// <pelluna-ripple>: attributes at start, each change taking effect, removal.
const ELEMENT = `(async () => {
  const el = document.createElement('pelluna-ripple');
  el.setAttribute('src', '/picture.png');
  el.setAttribute('mode', 'storm');
  el.setAttribute('kernel', 'wide');
  el.setAttribute('static', '');
  document.body.append(el);
  const first = await el.ready;
  const out = {start: [first.mode, first.interactive, first.paused, !!first.canvas.isConnected]};
  el.setAttribute('mode', 'off');
  el.setAttribute('paused', '');
  el.removeAttribute('static');
  out.changed = [first.mode, first.paused, first.interactive];
  el.setAttribute('kernel', 'normal');
  const second = await el.ready;
  out.rebuilt = second !== first && !first.canvas.isConnected && second.mode === 'off' && second.paused;
  const w = second.width;
  el.style.width = '48px';
  await new Promise((r) => second.addEventListener('resize', r, {once: true}));
  out.resized = [w, second.width];
  el.setAttribute('src', '/cors/picture.png');
  await el.ready;
  out.src = el.shadowRoot.querySelector('img').src.endsWith('/cors/picture.png');
  let error = null;
  el.addEventListener('error', (ev) => { error = ev.detail.error.message; });
  el.setAttribute('src', '/missing.png');
  await el.ready;
  out.error = error;
  el.remove();
  out.removed = !second.canvas.isConnected && el.ripple === null;
  return out;
})()`;

const ROUNDS = `(async () => {
  const img = new Image();
  img.src = '/picture.png';
  document.body.append(img);
  await img.decode();
  const dom = document.body.innerHTML;
  const before = await Ripple.stats();
  for (let i = 0; i < 200; ++i) {
    const r = await Ripple.attach(img, {mode: ['rain', 'storm', 'mover', 'off'][i % 4]});
    r.drop(10, 10);
    r.destroy();
  }
  const after = await Ripple.stats();
  const out = {before, after, dom: document.body.innerHTML === dom};
  img.remove();
  return out;
})()`;

async function main() {
  const opts = options(process.argv.slice(2), ['package']);
  const c = checker(opts.artifacts);
  const page = await openModulePage(opts);
  try {

    const a = await page.evaluate(IMG_API);
    c.check(a.width === 192 && a.height === 128 && a.mode === 'rain' && a.paused,
            `<img>: ${a.width} × ${a.height} cells, mode ${a.mode}, paused ${a.paused}`);
    c.check(a.overlay && a.placed.join() === '5,5,192,128',
            `<img>: the canvas follows the image, over its content box (${a.placed.join(', ')})`);
    c.check(a.ticks === 3, `step(3) ran ${a.ticks} ticks`);
    c.check(/only while paused/.test(a.stepWhilePlaying), `step() while playing: ${a.stepWhilePlaying}`);
    c.check(/hail/.test(a.badMode), `setMode('hail'): ${a.badMode}`);
    c.check(a.afterPicture.join() === '192,128,storm', `setPicture keeps size and mode (${a.afterPicture})`);
    c.check(a.readonly !== null, 'width is read-only');
    c.check(/destroyed/.test(a.afterDestroy), `drop after destroy: ${a.afterDestroy}`);
    c.check(a.removed && a.left === 0, 'destroy removes the canvas and keeps the image');
    const order = 'modechange:storm,play,pause,drop,picturechange,destroy';
    c.check(a.events.join() === order, `events in order: ${a.events.join()}`);
    c.check(a.again.join() === 'mover,false,true', `attach again after destroy: ${a.again.join()}`);

    const b = await page.evaluate(BACKGROUND);
    c.check(b.first && b.textOnTop, `background: the canvas is under the text (${JSON.stringify(b)})`);
    c.check(b.size[0] === b.size[2] && b.size[1] === b.size[3], `background: ${b.size.join(', ')}`);
    c.check(b.restored, 'background: destroy gives the element its markup back');

    const k = await page.evaluate(CANVAS_OWN);
    c.check(k.size.join() === '40,30' && k.px.join() === '10,200,30,255',
            `canvas without a picture shows its own drawing (${k.px})`);

    const errors = [
      ['a picture that gives 404', '', `Ripple.attach(document.body, {picture: '/missing.png'})`,
       /missing\.png did not load/],
      ['a cross-origin picture without CORS', '', `Ripple.attach(document.body, {picture: '${page.farOrigin}/picture.png'})`,
       /another origin and served without CORS/],
      ['an <img> from another origin without CORS',
       `const i = new Image(); i.src = '${page.farOrigin}/picture.png'; document.body.append(i); await i.decode();`,
       `Ripple.attach(i)`, /another origin and served without CORS/],
      ['a 1 × 1 picture', 'const c = document.createElement("canvas"); document.body.append(c);',
       `Ripple.attach(c, {picture: new ImageData(1, 1)})`, /smaller than 3 × 3 pixels \(1 × 1\)/],
      ['a <div> with no background', 'const d = document.createElement("div"); document.body.append(d);',
       `Ripple.attach(d)`, /<div> target is no <img> or <canvas> and has no CSS background-image/],
      ['a target that is no element', '', `Ripple.attach('#hero')`, /target must be an <img>/],
      ['a mode that does not exist', '', `Ripple.attach(document.body, {picture: '/picture.png', mode: 'hail'})`,
       /mode "hail"/],
      ['a scaleToArea that is no boolean', '',
       `Ripple.attach(document.body, {picture: '/picture.png', scaleToArea: 'yes'})`,
       /scaleToArea takes true or false, not "yes"/],
    ];
    for (const [what, setup, call, want] of errors) {
      const e = await page.evaluate(ERROR(setup, call));
      c.check(e.isError && want.test(e.message) && e.same, `${what}: ${e.message} (DOM unchanged: ${e.same})`);
    }
    await page.evaluate('document.querySelectorAll("body > canvas, body > div").forEach((e) => e.remove())');
    const cors = await page.evaluate(`Ripple.attach(document.body, {picture: '${page.farOrigin}/cors/picture.png'})
        .then((r) => { r.destroy(); return 'attached'; }, (e) => e.message)`);
    c.check(cors === 'attached', `a cross-origin picture with CORS: ${cors}`);
    // An <img> loaded without the crossorigin attribute taints a canvas; its
    // server allows CORS, so the module asks again and can read it.
    const corsImg = await page.evaluate(`(async () => {
      const i = new Image(); i.src = '${page.farOrigin}/cors/picture.png'; document.body.append(i);
      await i.decode();
      const out = await Ripple.attach(i).then((r) => { r.destroy(); return 'attached'; }, (e) => e.message);
      i.remove();
      return out;
    })()`);
    c.check(corsImg === 'attached', `an <img> from another origin with CORS: ${corsImg}`);

    const e = await page.evaluate(ELEMENT);
    c.check(e.start.join() === 'storm,false,false,true', `<pelluna-ripple>: starts as its attributes say (${e.start})`);
    c.check(e.changed.join() === 'off,true,true', `<pelluna-ripple>: mode, paused, static apply (${e.changed})`);
    c.check(e.rebuilt, '<pelluna-ripple>: a new kernel builds a new surface with the same mode');
    c.check(e.resized[1] < e.resized[0], `<pelluna-ripple>: a narrower element, a narrower surface (${e.resized})`);
    c.check(e.src, '<pelluna-ripple>: a new src shows');
    c.check(/missing\.png did not load/.test(e.error || ''), `<pelluna-ripple>: a bad src is an error event (${e.error})`);
    c.check(e.removed, '<pelluna-ripple>: removal destroys the surface');

    const m = await page.evaluate(ROUNDS);
    c.check(m.after.heapBytes === m.before.heapBytes && m.after.surfaces === 0,
            `200 rounds: wasm heap ${m.before.heapBytes} -> ${m.after.heapBytes} bytes in use, ` +
            `${m.after.surfaces} surfaces left`);
    c.check(m.dom, '200 rounds: the DOM is as it was');
    c.check(page.errors.length === 0, `no uncaught errors (${page.errors.join('; ')})`);
  } finally {
    await page.close();
  }
  return c.failures;
}

run(main);
