// SPDX-License-Identifier: MIT
// The module at its edges, as a careless or hostile page meets them, in
// headless chromium (or firefox-esr, --browser firefox): an overlay that follows a paused image, setPicture
// racing itself, one ripple per target, failed attaches and destroy()
// giving a canvas back, targets with no room, strict options, the
// element's attributes, the whole RGBA frame, and the heap's high-water
// mark. node [--experimental-websocket] module_edges_test.js --package DIR
// [--artifacts DIR] [--browser chromium|firefox]
'use strict';
const {options, checker, run} = require('./pelluna_page');
const {openModulePage} = require('./module_harness');

// What every script below may use.
const HELPERS = `(() => {
  window.until = async (f, ms = 2000) => {
    const end = performance.now() + ms;
    while (!f() && performance.now() < end) await new Promise((r) => setTimeout(r, 10));
    return f();
  };
  window.outcome = (p) => p.then(() => 'resolved', (e) => \`\${e.name}: \${e.message}\`);
  // A canvas of its own pixels (a pattern no ripple makes), size and styles.
  window.paintedCanvas = (w, h, css) => {
    const c = document.createElement('canvas');
    if (w !== null) { c.width = w; c.height = h; }
    if (css) c.style.cssText = css;
    const g = c.getContext('2d');
    for (let x = 0; x < c.width; x += 4) { g.fillStyle = \`rgb(\${x % 256}, 90, \${255 - x % 256})\`; g.fillRect(x, 0, 4, c.height); }
    document.body.append(c);
    return c;
  };
  // What destroy() and a failed attach must give back.
  window.canvasState = (c) => {
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let sum = 0;
    for (let i = 0; i < d.length; ++i) sum = (sum * 31 + d[i]) >>> 0;
    return JSON.stringify([c.getAttribute('width'), c.getAttribute('height'), c.getAttribute('style'), sum]);
  };
  window.pageImage = async (src) => {
    const img = new Image();
    img.src = src;
    document.body.append(img);
    await img.decode();
    return img;
  };
  window.solid = (w, h, rgb) => {
    const d = new ImageData(w, h);
    for (let i = 0; i < w * h; ++i) d.data.set([...rgb, 255], 4 * i);
    return d;
  };
  return true;
})()`;

// 2. Paused, the overlay follows its image as the layout moves it, hides
// with it, and asks for no animation frame meanwhile.
const OVERLAY = `(async () => {
  document.body.innerHTML = '<div id="above"></div><img id="i" src="/picture.png" style="width: 96px; height: 64px">';
  const img = document.getElementById('i'), above = document.getElementById('above');
  await img.decode();
  const r = await Ripple.attach(img, {paused: true, resolution: 1});
  let frames = 0;
  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = (f) => { frames++; return raf(f); };
  const off = () => {
    const a = img.getBoundingClientRect(), b = r.canvas.getBoundingClientRect();
    return [b.left - a.left, b.top - a.top, b.width - a.width, b.height - a.height].map((v) => Math.round(v * 100) / 100).join();
  };
  const follows = async () => (await until(() => off() === '0,0,0,0')) || off();
  const out = {};
  above.style.height = '100px';
  out.down = await follows();
  img.style.marginLeft = '30.5px';
  out.right = await follows();
  img.style.marginLeft = '30.75px';
  out.quarter = await follows();
  img.style.width = '120px';
  out.wider = await follows();
  img.style.display = 'none';
  out.hidden = await until(() => getComputedStyle(r.canvas).display === 'none');
  img.style.display = '';
  above.style.height = '7px';
  out.shown = await until(() => getComputedStyle(r.canvas).display !== 'none') && await follows();
  out.frames = frames;
  window.requestAnimationFrame = raf;
  r.destroy();
  document.body.innerHTML = '';
  return out;
})()`;

// 3. The latest setPicture wins; the one it superseded rejects with an
// AbortError; the element's src races the same way, with no error event.
const PICTURE_RACE = `(async () => {
  const c = paintedCanvas(32, 32);
  const r = await Ripple.attach(c, {picture: '/picture.png', paused: true, resolution: 1});
  const first = r.setPicture('/red.png?delay=600'), second = r.setPicture('/blue.png');
  const out = {first: await outcome(first), second: await outcome(second)};
  const abort = await first.catch((e) => e);
  out.domException = abort instanceof DOMException;
  await new Promise((res) => setTimeout(res, 900));
  out.pixel = Array.from(c.getContext('2d').getImageData(16, 16, 1, 1).data).join();
  // A picture set while the target has no room shows when it has.
  c.style.display = 'none';
  await until(() => c.getBoundingClientRect().width === 0);
  await r.setPicture('/red.png');
  c.style.display = '';
  out.hiddenPixel = await until(() => c.getContext('2d').getImageData(16, 16, 1, 1).data[0] === 255) &&
      Array.from(c.getContext('2d').getImageData(16, 16, 1, 1).data).join();
  r.destroy();
  c.remove();

  const el = document.createElement('pelluna-ripple');
  el.setAttribute('src', '/picture.png');
  document.body.append(el);
  await el.ready;
  const errors = [];
  el.addEventListener('error', (ev) => errors.push(ev.detail.error.name));
  el.src = '/red.png?delay=600';
  el.src = '/blue.png';
  const er = await el.ready;
  await new Promise((res) => setTimeout(res, 900));
  out.element = Array.from(er.canvas.getContext('2d').getImageData(5, 5, 1, 1).data).join();
  out.elementErrors = errors.join();
  el.remove();
  return out;
})()`;

// 4. One ripple at a time on a target; its styles all go with it.
const TWICE = `(async () => {
  const img = await pageImage('/picture.png');
  const a = await Ripple.attach(img, {paused: true});
  const out = {img: await outcome(Ripple.attach(img)), canvases: document.querySelectorAll('canvas').length};
  a.destroy();
  out.afterDestroy = await outcome(Ripple.attach(img).then((r) => r.destroy()));
  img.remove();
  const c = paintedCanvas(40, 30);
  const k = await Ripple.attach(c, {paused: true});
  out.canvas = await outcome(Ripple.attach(c));
  k.destroy();
  out.style = c.getAttribute('style');
  c.remove();
  // The element's quick rebuilds abort its own pending attach.
  const el = document.createElement('pelluna-ripple');
  el.setAttribute('src', '/picture.png?delay=300');
  const errors = [];
  el.addEventListener('error', (ev) => errors.push(ev.detail.error.message));
  document.body.append(el);
  el.setAttribute('kernel', 'wide');
  el.setAttribute('drop-size', '12');
  const r = await el.ready;
  out.element = [r && r.width > 0, errors.join(), document.querySelector('pelluna-ripple').shadowRoot.querySelectorAll('canvas').length];
  el.remove();
  return out;
})()`;

// 5. A failed attach leaves a canvas exactly as it was.
const FAILED = `(async () => {
  const out = [];
  for (const bad of [{resolution: -1}, {dropSize: 'big'}, {picture: '/missing.png'}, {picture: new ImageData(1, 1)},
                     {picture: '/picture.png?delay=200', signal: AbortSignal.timeout(50)}]) {
    const c = paintedCanvas(40, 30, 'width: 80.5px; border: 1px solid');
    const before = canvasState(c);
    const o = await outcome(Ripple.attach(c, bad));
    out.push([Object.keys(bad).join(), o, canvasState(c) === before]);
    c.remove();
  }
  // Nor does it give a canvas without a context one of its own.
  const fresh = document.createElement('canvas');
  document.body.append(fresh);
  const o = await outcome(Ripple.attach(fresh, {picture: '/missing.png'}));
  out.push(['a canvas with no context', o, fresh.getContext('bitmaprenderer') !== null]);
  fresh.remove();
  return out;
})()`;

// 6. destroy() gives a canvas back its size, inline styles and pixels.
const DESTROYED = `(async () => {
  const out = [];
  for (const [w, h, css] of [[160, 90, 'width: 200.5px'], [null, null, ''], [40, 30, 'height: 50px; touch-action: pan-y']]) {
    const c = paintedCanvas(w, h, css);
    const before = canvasState(c);
    const r = await Ripple.attach(c, {paused: true, mode: 'storm'});
    r.drop(20, 20);
    await r.step(4);
    const during = canvasState(c);
    r.destroy();
    out.push([String(w) + '×' + String(h) + ' ' + css, during !== before, canvasState(c) === before]);
    c.remove();
  }
  return out;
})()`;

// 7. A target with no room: attach resolves at once with no surface and
// no ticks; the surface comes with the target's first size.
const NO_ROOM = `(async () => {
  const out = [];
  const cases = [
    ['an <img> not in the page', () => { const i = new Image(); i.src = '/picture.png'; return [i, {}, () => document.body.append(i)]; }],
    ['a 0 × 0 canvas', () => { const c = document.createElement('canvas'); c.width = 0; c.height = 0; document.body.append(c);
       return [c, {picture: '/picture.png'}, () => { c.width = 40; c.height = 30; }]; }],
    ['a 0 × 0 background', () => { const d = document.createElement('div'); d.style.cssText = "background: url('/picture.png'); width: 0";
       document.body.append(d); return [d, {}, () => { d.style.width = '50px'; d.style.height = '20px'; }]; }],
    ['an <img> with display: none', () => { const i = new Image(); i.src = '/picture.png'; i.style.display = 'none';
       document.body.append(i); return [i, {}, () => { i.style.display = ''; }]; }],
    ['an <img> removed while its picture loads', () => { const i = new Image(); i.src = '/picture.png'; document.body.append(i);
       queueMicrotask(() => i.remove()); return [i, {picture: '/picture.png?delay=200'}, () => document.body.append(i)]; }],
  ];
  for (const [what, make] of cases) {
    const [target, opts, room] = make();
    const canvases = document.querySelectorAll('canvas').length;
    const r = await Ripple.attach(target, {...opts, resolution: 1});
    const first = [r.width, r.height, r.ticks];
    await new Promise((res) => setTimeout(res, 150));
    const waited = [r.ticks, document.querySelectorAll('canvas').length - canvases];
    const resized = new Promise((res) => r.addEventListener('resize', (ev) => res([ev.detail.width, ev.detail.height]), {once: true}));
    room();
    const size = await Promise.race([resized, new Promise((res) => setTimeout(() => res(null), 2000))]);
    await until(() => r.ticks > 0, 1000);
    out.push([what, first.join(), waited.join(), size && size.join(), r.ticks > 0]);
    r.destroy();
    target.remove();
  }
  // An AbortSignal cancels an attach while its picture loads, and the load.
  const c = paintedCanvas(40, 30);
  const before = canvasState(c);
  const ac = new AbortController();
  const cancelled = async () => Number(await (await fetch('/cancelled')).text());
  const gaveUp = await cancelled();
  const started = performance.now();
  const p = Ripple.attach(c, {picture: '/picture.png?delay=4000', signal: ac.signal});
  setTimeout(() => ac.abort(), 200);
  const aborted = await outcome(p);
  const ms = performance.now() - started;
  const same = canvasState(c) === before;
  await new Promise((res) => setTimeout(res, 300));  // the server sees the request closed
  const loadStopped = await cancelled() - gaveUp;
  const again = await outcome(Ripple.attach(c, {paused: true}).then((r) => r.destroy()));
  out.push(['an aborted attach', aborted, ms < 3000, same, again, loadStopped]);
  c.remove();
  return out;
})()`;

// 8. Strict options and arguments: [call, the error's name and message].
const STRICT = `(async () => {
  const c = paintedCanvas(40, 30);
  const attach = (o) => outcome(Ripple.attach(c, {picture: new ImageData(8, 8), paused: true, ...o}).then((r) => r.destroy()));
  const out = [];
  for (const o of [{dropSize: NaN}, {dropSize: 'big'}, {dropSize: 1.5}, {dropSize: 2 ** 31}, {dropStrength: NaN},
                   {dropStrength: 'x'}, {dropStrength: -(2 ** 31) - 1}, {paused: 'no'}, {interactive: 'false'},
                   {resolution: '2'}, {resolution: 0}, {resolution: Infinity}, {mode: 'hail'}, {kernel: 2},
                   {signal: 'stop'}, {dropSize: -(2 ** 31), dropStrength: 2 ** 31 - 1, resolution: 0.5}]) {
    out.push([JSON.stringify(o, (k, v) => (typeof v === 'number' && !Number.isFinite(v) ? String(v) : v)), await attach(o)]);
  }
  const r = await Ripple.attach(c, {picture: new ImageData(8, 8), paused: true, resolution: 1});
  const call = (f, what) => { try { f(); out.push([what, 'returned']); } catch (e) { out.push([what, \`\${e.name}: \${e.message}\`]); } };
  call(() => r.drop(NaN, 1), 'drop(NaN, 1)');
  call(() => r.drop('5', 1), "drop('5', 1)");
  call(() => r.drop(1e12, 1), 'drop(1e12, 1)');
  call(() => r.drop(1, 1, NaN), 'drop(1, 1, NaN)');
  call(() => r.drop(1, 1, 10, 2 ** 31), 'drop(1, 1, 10, 2 ** 31)');
  call(() => { r.interactive = 'false'; }, "interactive = 'false'");
  call(() => r.drop(-0.5, 39.5, 2 ** 31 - 1, -(2 ** 31)), 'drop(-0.5, 39.5, 2 ** 31 - 1, -(2 ** 31))');
  r.destroy();
  c.remove();
  return out;
})()`;

// 9. The element: attach's defaults, an attribute for each option.
const ELEMENT = `(async () => {
  const el = document.createElement('pelluna-ripple');
  el.setAttribute('src', '/picture.png');
  el.setAttribute('paused', '');
  document.body.append(el);
  const r = await el.ready;
  const drops = [];
  r.addEventListener('drop', (ev) => drops.push([ev.detail.size, ev.detail.strength].join()));
  window.edge = {el, drops};
  const b = el.getBoundingClientRect();
  return {observed: el.constructor.observedAttributes.join(), interactive: r.interactive, paused: r.paused,
          width: r.width, centre: [b.left + b.width / 2, b.top + b.height / 2]};
})()`;
const ELEMENT_ATTRIBUTES = `(async () => {
  const {el, drops} = edge;
  const out = {drops: drops.join(' ')};
  el.setAttribute('static', '');
  out.static = el.ripple.interactive;
  el.setAttribute('resolution', '0.5');
  el.setAttribute('drop-size', '20');
  el.setAttribute('drop-strength', '300');
  const r = await el.ready;
  out.rebuilt = [r.width, r.interactive, r.paused, el.dropSize, el.resolution];
  el.interactive = true;
  out.property = [el.hasAttribute('static'), r.interactive];
  el.setAttribute('mode', 'storm');
  el.removeAttribute('mode');
  out.mode = r.mode;
  r.addEventListener('drop', (ev) => drops.push([ev.detail.size, ev.detail.strength].join()));
  drops.length = 0;
  let error = null;
  el.addEventListener('error', (ev) => { error = \`\${ev.detail.error.name}: \${ev.detail.error.message}\`; });
  window.edge.bad = () => { el.setAttribute('drop-size', 'big'); return el.ready.then(() => error); };
  return out;
})()`;

// 10. The surface's RGBA buffer holds the whole frame, wherever the heap
// held other bytes: a white surface first, then one half black.
const WHOLE_FRAME = `(async () => {
  const W = 24, H = 16;
  const c = paintedCanvas(W, H);
  const white = await Ripple.attach(c, {picture: solid(W, H, [255, 255, 255]), paused: true, resolution: 1});
  white.destroy();
  const pic = solid(W, H, [0, 0, 0]);
  for (let i = 0; i < W * H / 2; ++i) pic.data.set([200, 30, 90, 255], 4 * i);
  const r = await Ripple.attach(c, {picture: pic, paused: true, resolution: 1});
  // The frame is what the canvas shows; the canvas starts opaque black.
  const buffer = r._frameImage().data, shown = c.getContext('2d').getImageData(0, 0, W, H).data;
  let differ = 0, first = -1;
  for (let i = 0; i < buffer.length; ++i) if (buffer[i] !== shown[i]) { differ++; if (first < 0) first = i; }
  const out = [buffer.length === W * H * 4, differ, first, Array.from(buffer.slice(first - first % 4, first - first % 4 + 8)).join()];
  r.destroy();
  c.remove();
  return out;
})()`;

// 11. The heap after attaches is a high-water mark: rounds of 50 at once
// end where the first did; fewer end no higher.
const HIGH_WATER = `(async () => {
  const canvases = Array.from({length: 50}, () => paintedCanvas(16, 16));
  const round = async (n) => {
    const rs = [];
    for (let i = 0; i < n; ++i) rs.push(await Ripple.attach(canvases[i], {picture: solid(16, 16, [9, 9, 9]), paused: true}));
    for (const r of rs) r.destroy();
    return (await Ripple.stats()).heapBytes;
  };
  const start = (await Ripple.stats()).heapBytes;
  const heaps = [await round(50), await round(50), await round(20), await round(50), await round(50)];
  canvases.forEach((c) => c.remove());
  return [start, ...heaps];
})()`;

async function main() {
  const opts = options(process.argv.slice(2), ['package']);
  const c = checker(opts.artifacts);
  const page = await openModulePage(opts);
  try {
    await page.evaluate(HELPERS);

    const o = await page.evaluate(OVERLAY);
    c.check(o.down === true && o.right === true && o.quarter === true && o.wider === true,
            `paused overlay follows its image down, right, a quarter pixel back and wider ` +
            `(${o.down}; ${o.right}; ${o.quarter}; ${o.wider})`);
    c.check(o.hidden && o.shown === true, `paused overlay hides and shows with its image (${o.hidden}, ${o.shown})`);
    c.check(o.frames === 0, `paused overlay asks for no animation frame (${o.frames})`);

    const p = await page.evaluate(PICTURE_RACE);
    c.check(p.first.startsWith('AbortError') && p.domException && p.second === 'resolved',
            `setPicture superseded: ${p.first}; the latest: ${p.second}`);
    c.check(p.pixel === '0,0,255,255', `the latest setPicture's picture shows (${p.pixel})`);
    c.check(p.hiddenPixel === '255,0,0,255', `a picture set while the canvas has no room shows (${p.hiddenPixel})`);
    c.check(p.element === '0,0,255,255' && p.elementErrors === '',
            `the element's latest src shows (${p.element}), no error event (${p.elementErrors})`);

    const t = await page.evaluate(TWICE);
    c.check(/^Error: .*<img> target has a ripple already/.test(t.img) && t.canvases === 1,
            `a second attach to an <img>: ${t.img} (${t.canvases} canvas)`);
    c.check(t.afterDestroy === 'resolved', `attach after destroy: ${t.afterDestroy}`);
    c.check(/<canvas> target has a ripple already/.test(t.canvas) && t.style === null,
            `a second attach to a <canvas>: ${t.canvas}; its style after destroy: ${t.style}`);
    c.check(t.element[0] && t.element[1] === '' && t.element[2] === 1,
            `the element's quick rebuilds: one surface, no error (${t.element})`);

    for (const [what, outcome, same] of await page.evaluate(FAILED)) {
      c.check(outcome !== 'resolved' && same, `a failed attach (${what}: ${outcome}) leaves the canvas as it was: ${same}`);
    }
    for (const [what, drew, same] of await page.evaluate(DESTROYED)) {
      c.check(drew && same, `destroy() gives the canvas ${what} back its size, styles and pixels: ${same}`);
    }

    const room = await page.evaluate(NO_ROOM);
    for (const [what, first, waited, size, ticks] of room.slice(0, -1)) {
      c.check(first === '0,0,0' && waited === '0,0' && size !== null && !size.startsWith('0,') && ticks,
              `${what}: attach gives ${first} (width, height, ticks), ${waited} (ticks, canvases) ` +
              `while it has no room, then a ${size} surface that ticks (${ticks})`);
    }
    const [, aborted, quick, same, again, stopped] = room[room.length - 1];
    c.check(aborted.startsWith('AbortError') && quick && same && again === 'resolved' && stopped === 1,
            `an aborted attach: ${aborted}, before its picture came: ${quick}, canvas as it was: ${same}, ` +
            `the canvas free again: ${again}, picture requests given up: ${stopped}`);

    const want = [
      [/^TypeError: pelluna: dropSize takes a whole number, not NaN$/],
      [/^TypeError: .*dropSize .*not "big"$/], [/^TypeError: .*dropSize .* not 1\.5$/],
      [/^RangeError: pelluna: dropSize 2147483648 is outside -2147483648 to 2147483647$/],
      [/^TypeError: .*dropStrength takes a whole number, not NaN$/], [/^TypeError: .*dropStrength .*"x"$/],
      [/^RangeError: .*dropStrength -2147483649 is outside/],
      [/^TypeError: pelluna: paused takes true or false, not "no"$/],
      [/^TypeError: .*interactive takes true or false, not "false"$/],
      [/^TypeError: pelluna: resolution takes a finite number above 0, not "2"$/],
      [/^RangeError: pelluna: resolution 0 is not above 0$/], [/^TypeError: .*resolution .* not Infinity$/],
      [/^TypeError: .*mode "hail" is none of off, rain, mover, storm$/], [/^TypeError: .*kernel 2 is none of normal, wide/],
      [/^TypeError: .*signal takes an AbortSignal/], [/^resolved$/],
      [/^TypeError: pelluna: drop x takes a finite number, not NaN$/], [/^TypeError: .*drop x .*"5"/],
      [/^RangeError: .*\(1000000000000, 1\) falls on cell \(1000000000000, 1\), outside -2147483648 to 2147483647/],
      [/^TypeError: .*drop size .* not NaN/], [/^RangeError: .*drop strength 2147483648 is outside/],
      [/^TypeError: .*interactive takes true or false/], [/^returned$/],
    ];
    const strict = await page.evaluate(STRICT);
    strict.forEach(([what, got], i) => c.check(want[i][0].test(got), `${what}: ${got}`));

    const e = await page.evaluate(ELEMENT);
    c.check(/^src,mode,kernel,static,drop-size,drop-strength,resolution,paused/.test(e.observed),
            `the element observes ${e.observed}`);
    c.check(e.interactive === true && e.paused === true, `the element is interactive by default (${e.interactive})`);
    await page.click(e.centre[0], e.centre[1], 'left');
    const ea = await page.evaluate(ELEMENT_ATTRIBUTES);
    c.check(ea.drops === '10,500', `a click on the element drops, as attach's defaults (${ea.drops})`);
    c.check(ea.static === false, 'static stops the pointer');
    c.check(ea.rebuilt.join() === `${Math.round(e.width / 2)},false,true,20,0.5`,
            `resolution, drop-size and drop-strength reach the surface (${ea.rebuilt})`);
    c.check(ea.property.join() === 'false,true', `el.interactive = true removes static (${ea.property})`);
    c.check(ea.mode === 'rain', `a removed mode attribute is the default mode (${ea.mode})`);
    await page.click(e.centre[0], e.centre[1], 'left');
    const drops = await page.evaluate('edge.drops.join(" ")');
    c.check(drops === '20,300', `the element's drops have its size and strength (${drops})`);
    const bad = await page.evaluate('edge.bad()');
    c.check(/^TypeError: .*dropSize .*"big"/.test(bad || ''), `drop-size="big": ${bad}`);
    await page.evaluate('edge.el.remove()');

    const [whole, differ, at, bytes] = await page.evaluate(WHOLE_FRAME);
    c.check(whole && differ === 0, `the RGBA buffer holds the whole frame (${differ} bytes differ, the first at ${at}: ${bytes})`);

    const heaps = await page.evaluate(HIGH_WATER);
    const [, first, ...rest] = heaps;
    c.check(rest.every((h) => h <= first) && rest[rest.length - 1] === first,
            `the heap after rounds of 50, 50, 20, 50, 50 attaches: ${heaps.join(' -> ')} bytes`);
    c.check(page.errors.length === 0, `no uncaught errors (${page.errors.join('; ')})`);
  } finally {
    await page.close();
  }
  return c.failures;
}

run(main);
