// SPDX-License-Identifier: MIT
// A recording replays exactly: random runs on every kind of target in every
// starting mode, with setMode, drop() and real pointer and touch input, each
// run's script() replayed by pelluna-render --script into the canvas's bytes;
// then one run on the browser's own clock replayed as an MP4 whose first and
// last frames decode close to the page's, and as frames equal to them.
// --engine worker runs the attaches on the Worker engine (the element's
// runs stay on its own), where the page's truth of ticks and inputs must
// match the frames the Worker sends back.
// node module_record_test.js --package DIR --render pelluna-render --work DIR [--ffmpeg FFMPEG]
//   [--engine worker]
'use strict';
const {execFileSync, spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {options, checker, run} = require('./pelluna_page');
const {readPicture} = require('./images');
const {openModulePage} = require('./module_harness');

const KINDS = ['img', 'canvas', 'background', 'element'];
const MODES = ['rain', 'storm', 'mover', 'off'];
const SEEDS = [11, 23, 37, 41, 53, 67, 71, 83, 97, 101, 113, 127, 131, 149, 151, 163];

function random(seed) {  // mulberry32: the same runs every time
  let a = seed >>> 0;
  return (n) => {
    a = (a + 0x6D2B79F5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return (((t ^ (t >>> 14)) >>> 0) % n);
  };
}

// Makes the target, attaches a paused, recording ripple, and keeps it as window.r.
const ATTACH = (kind, mode, w, h) => `(async () => {
  const box = 'position: absolute; left: 8px; top: 8px; width: ${w}px; height: ${h}px';
  let el;
  if ('${kind}' === 'img') {
    el = new Image();
    el.src = '/picture.png';
    await el.decode();
  } else if ('${kind}' === 'canvas') {
    el = document.createElement('canvas');
    el.width = ${w}; el.height = ${h};
    const g = el.getContext('2d');
    for (let i = 0; i < 12; ++i) { g.fillStyle = 'hsl(' + i * 30 + ' 70% 50%)'; g.fillRect(i * 9, (i * 7) % ${h}, 30, 20); }
  } else if ('${kind}' === 'background') {
    el = document.createElement('div');
    el.style.backgroundImage = 'url(/picture.png)';
    el.style.backgroundSize = '100% 100%';
  } else {
    el = document.createElement('pelluna-ripple');
    el.setAttribute('src', '/picture.png');
    el.setAttribute('mode', '${mode}');
    for (const a of ['record', 'paused']) el.setAttribute(a, '');
  }
  el.style.cssText += box;
  el.id = 'target';
  document.body.append(el);
  if ('${kind}' === 'element') {
    window.r = await el.ready;
    window.scriptOf = () => el.script();
  } else {
    window.r = await Ripple.attach(el, {...testOptions, mode: '${mode}', paused: true, record: true});
    window.scriptOf = () => r.script();
  }
  return [r.width, r.height];
})()`;

// The canvas's pixels as packed RGB, base64.
const READ = `(() => {
  const c = r.canvas, d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const n = c.width * c.height, rgb = new Uint8Array(n * 3);
  for (let i = 0; i < n; ++i) for (let k = 0; k < 3; ++k) rgb[3 * i + k] = d[4 * i + k];
  let s = '';
  for (let i = 0; i < rgb.length; i += 8192) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
  return {width: c.width, height: c.height, rgb: s === '' ? '' : btoa(s)};
})()`;

// A viewport point inside the surface: fractions fx, fy of the pointer's element.
const POINT = (fx, fy) => `(() => {
  const el = r.canvas.isConnected && getComputedStyle(r.canvas).pointerEvents !== 'none' ?
      r.canvas : document.getElementById('target');
  const b = el.getBoundingClientRect();
  return [b.left + 2 + ${fx} * (b.width - 4), b.top + 2 + ${fy} * (b.height - 4)];
})()`;

async function readCanvas(page) {
  const v = await page.evaluate(READ);
  return {width: v.width, height: v.height, rgb: Buffer.from(v.rgb, 'base64')};
}

// pelluna-render --script into DIR/: its frames.
function replay(opts, name, script, extra) {
  const dir = path.join(opts.work, name);
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  const file = path.join(opts.work, `${name}.json`);
  fs.writeFileSync(file, script);
  execFileSync(opts.render, ['--script', file, '--out', dir + '/', ...(extra || [])], {stdio: 'inherit'});
  return {file, frame: (t) => readPicture(path.join(dir, `frame-${String(t).padStart(5, '0')}.png`))};
}

const same = (a, b) => a.width === b.width && a.height === b.height && a.rgb.equals(b.rgb);

// One random run: the input, then script() replayed against the last frame.
async function randomRun(c, page, opts, seed, i) {
  const rnd = random(seed);
  const kind = KINDS[i % 4], mode = MODES[(i + (i >> 2)) % 4];
  const w = 60 + rnd(120), h = 40 + rnd(90);
  const label = `seed ${seed}: ${kind} in ${mode}, ${w} × ${h}`;
  await page.evaluate(ATTACH(kind, mode, w, h));
  const kinds = new Set();
  for (let n = 0; n < 20; ++n) {
    const what = ['step', 'step', 'drop', 'mode', 'click', 'right', 'tap', 'play', 'resize'][rnd(9)];
    kinds.add(what);
    const fx = rnd(1000) / 1000, fy = rnd(1000) / 1000;
    if (what === 'step') await page.evaluate(`r.step(${1 + rnd(8)})`);
    else if (what === 'resize') {  // a new surface, its generator carried on
      await page.evaluate(`(async () => {
        const el = document.getElementById('target'), w0 = r.width;
        el.style.width = (el.getBoundingClientRect().width + 17) + 'px';
        for (let i = 0; i < 50 && r.width === w0; ++i) await new Promise((res) => setTimeout(res, 10));
      })()`);
    } else if (what === 'play') {  // a few ticks on the page's own clock
      await page.evaluate(`r.play()`);
      await new Promise((res) => setTimeout(res, 30 + rnd(100)));
      await page.evaluate(`r.pause()`);
    }
    else if (what === 'drop') {
      await page.evaluate(`r.drop(${fx * w}, ${fy * h}, ${rnd(40)}, ${rnd(6000) - 3000})`);
    } else if (what === 'mode') await page.evaluate(`r.setMode('${MODES[rnd(4)]}')`);
    else {
      const [x, y] = await page.evaluate(POINT(fx, fy));
      if (what === 'tap') await page.tap([[x, y]]);
      else await page.click(x, y, what === 'right' ? 'right' : 'left');
    }
  }
  await page.evaluate('r.step(3)');
  const shown = await readCanvas(page);
  const script = await page.evaluate('scriptOf()');
  const parsed = JSON.parse(script);
  const last = parsed.surfaces[parsed.surfaces.length - 1];
  const {frame} = replay(opts, `run-${seed}`, script);
  const got = frame(last.ticks);
  const ok = same(got, shown) && last.ticks > 0;
  if (!ok) {
    c.save(`run-${seed}-page.png`, shown);
    c.save(`run-${seed}-render.png`, got);
  }
  c.check(ok, `${label}: ${parsed.surfaces.length} surface(s), the last from generator ${last.random}, ` +
              `${last.events.length} inputs over ${last.ticks} ticks (${[...kinds].join(' ')}): ` +
              `the replay is the canvas's bytes`);
  await page.evaluate(`r.destroy(); document.getElementById('target').remove()`);
  return last.events;
}

// The bound: 100,000 inputs in all. The one that passes it stops the
// recording at its tick, marked truncated, with nothing dropped before it;
// the replay ends on the frame the page showed then.
async function boundRun(c, page, opts) {
  await page.evaluate(`(async () => {
    const el = document.createElement('canvas');
    el.id = 'target';
    el.width = 40; el.height = 30;
    el.style.cssText = 'position: absolute; left: 8px; top: 8px; width: 40px; height: 30px';
    el.getContext('2d').fillRect(0, 0, 20, 15);
    document.body.append(el);
    window.r = await Ripple.attach(el, {...testOptions, paused: true, record: true, resolution: 1});
    for (let i = 0; i < 99989; ++i) {  // with the starting mode: 99,990
      if (i % 5000 === 0) await r.step();
      r.drop(i % 40, (i * 7) % 30, 1 + i % 9, 300 - i % 600);
    }
    await r.step(2);
    for (let i = 0; i < 10; ++i) r.drop(3 * i, i, 5, 400);  // the last ten that fit
  })()`);
  const atBound = await readCanvas(page);
  await page.evaluate(`r.drop(20, 15, 30, 4000); r.setMode('storm'); r.step(5)`);
  const script = await page.evaluate('r.script()');
  const parsed = JSON.parse(script), s = parsed.surfaces[0];
  const {frame} = replay(opts, 'bound', script);
  c.check(parsed.truncated && s.events.length === 100000 && s.ticks === 22 && s.events[99999].tick === 22 &&
          same(frame(22), atBound),
          `the bound: truncated ${parsed.truncated} after ${s.events.length} inputs at tick ${s.ticks}, ` +
          `the replay's last frame the page's then`);
  await page.evaluate(`r.destroy(); document.getElementById('target').remove()`);
}

// ffmpeg's decoding of frames first and last of a video, packed RGB, BT.709 limited range.
function decodeFrame(opts, file, n, w, h) {
  const vf = `select=eq(n\\,${n}),scale=in_color_matrix=bt709:in_range=tv:out_range=pc:` +
             'flags=bicubic+accurate_rnd+full_chroma_int,format=rgb24';
  const out = execFileSync(opts.ffmpeg, ['-v', 'error', '-i', file, '-vf', vf, '-frames:v', '1', '-f', 'rawvideo',
                                         '-'], {maxBuffer: 1 << 26});
  // H.264 shows an odd side one larger, repeating its last column or row: drop it.
  const W = w + (w & 1), rgb = Buffer.alloc(w * h * 3);
  for (let y = 0; y < h; ++y) out.copy(rgb, y * w * 3, y * W * 3, y * W * 3 + w * 3);
  return {width: w, height: h, rgb, bytes: out.length, want: W * (h + (h & 1)) * 3};
}

// Means of B x B blocks: the waves' shapes, which a codec keeps, without
// their pixel-sized refraction, which 4:2:0 loses at any quality.
function blockMeans(image, B) {
  const out = [];
  for (let by = 0; by + B <= image.height; by += B) {
    for (let bx = 0; bx + B <= image.width; bx += B) {
      for (let k = 0; k < 3; ++k) {
        let sum = 0;
        for (let y = 0; y < B; ++y) for (let x = 0; x < B; ++x) sum += image.rgb[((by + y) * image.width + bx + x) * 3 + k];
        out.push(sum / (B * B));
      }
    }
  }
  return out;
}

function psnr(a, b) {
  let sum = 0;
  for (let i = 0; i < a.length; i++) sum += (a[i] - b[i]) ** 2;
  return sum === 0 ? 99 : 10 * Math.log10(255 * 255 * a.length / sum);
}

// A person plays with it on the page's own clock; the script becomes a video.
async function videoRun(c, page, opts) {
  await page.evaluate(`(async () => {
    const el = document.createElement('canvas');
    el.id = 'target';
    el.width = 97; el.height = 61;
    el.style.cssText = 'position: absolute; left: 8px; top: 8px; width: 97px; height: 61px';
    const d = new ImageData(97, 61);  // smooth gradients: what a codec keeps well
    for (let i = 0; i < 97 * 61; ++i) {
      const x = i % 97, y = (i - x) / 97;
      d.data.set([x * 255 / 97, y * 255 / 61, 128 + ((x + y) & 31), 255], 4 * i);
    }
    el.getContext('2d').putImageData(d, 0, 0);
    document.body.append(el);
    // Broad, gentle drops and no rain: waves a codec keeps, where rain's
    // pixel-sized rings would be lost to 4:2:0 whatever the quality.
    window.r = await Ripple.attach(el, {...testOptions, paused: true, record: true, resolution: 1, mode: 'off',
                                        dropSize: 40, dropStrength: 60});
  })()`);
  const first = await readCanvas(page);
  await page.evaluate('r.play()');
  for (const [fx, fy] of [[0.2, 0.3], [0.7, 0.6], [0.5, 0.5], [0.9, 0.1]]) {
    const [x, y] = await page.evaluate(POINT(fx, fy));
    await page.click(x, y, 'left');
    await new Promise((res) => setTimeout(res, 120));
  }
  await page.evaluate(`r.setMode('off')`);
  await new Promise((res) => setTimeout(res, 300));
  // step(0): the frame of the last tick shows (the Worker's comes later).
  await page.evaluate('r.pause(); r.step(0)');
  const last = await readCanvas(page);
  const script = await page.evaluate('r.script()');
  const surface = JSON.parse(script).surfaces[0];
  const ticks = surface.ticks;
  const {file, frame} = replay(opts, 'video', script);
  c.check(ticks > 10 && same(frame(0), first) && same(frame(ticks), last) && !first.rgb.equals(last.rgb),
          `the page's own clock: frames 0 and ${ticks} of --out DIR/ are the page's`);
  if (!opts.ffmpeg) {
    c.check(false, 'ffmpeg was not given: the MP4 is not checked');
    return;
  }
  const mp4 = path.join(opts.work, 'video.mp4');
  execFileSync(opts.render, ['--script', file, '--out', mp4], {stdio: 'inherit'});
  const count = spawnSync(opts.ffmpeg, ['-v', 'error', '-i', mp4, '-map', '0:v', '-f', 'null', '-'],
                          {encoding: 'utf8'});
  c.check(count.status === 0, `the MP4 decodes (${(count.stderr || '').trim()})`);
  // Still water: every pixel close. The last frame: its 4 x 4 means close to
  // the page's, and closer than to the frame a tick before.
  const d0 = decodeFrame(opts, mp4, 0, 97, 61), dn = decodeFrame(opts, mp4, ticks, 97, 61);
  const db0 = psnr(d0.rgb, first.rgb), db0Other = psnr(d0.rgb, last.rgb);
  c.check(d0.bytes === d0.want && db0 >= 38 && db0 > db0Other + 10,
          `MP4 frame 0: ${db0.toFixed(1)} dB against the page's (${db0Other.toFixed(1)} dB against the last)`);
  const means = (image) => blockMeans(image, 4);
  const dbN = psnr(means(dn), means(last)), dbBefore = psnr(means(dn), means(frame(ticks - 1)));
  c.check(dn.bytes === dn.want && dbN >= 28 && dbN > dbBefore + 2,
          `MP4 frame ${ticks}: ${dbN.toFixed(1)} dB in 4 × 4 means against the page's ` +
          `(${dbBefore.toFixed(1)} dB against tick ${ticks - 1})`);
}

async function main() {
  const opts = options(process.argv.slice(2), ['package', 'render', 'work']);
  const c = checker(path.join(opts.work, 'artifacts'));
  fs.mkdirSync(opts.work, {recursive: true});
  const page = await openModulePage(opts, opts.engine ? `test/?engine=${opts.engine}` : undefined);
  try {
    const types = new Set();
    for (let i = 0; i < SEEDS.length; ++i) {
      for (const e of await randomRun(c, page, opts, SEEDS[i], i)) types.add(e.type);
    }
    c.check(['drop', 'mode', 'pause', 'play'].every((t) => types.has(t)), `the runs recorded ${[...types].join(', ')}`);
    await videoRun(c, page, opts);
    await boundRun(c, page, opts);
    const refusal = await page.evaluate(`(async () => {
      const el = document.body.appendChild(document.createElement('canvas'));
      const r = await Ripple.attach(el, {paused: true});
      let thrown = '';
      try { r.script(); } catch (e) { thrown = e.message; }
      r.destroy();
      try { await Ripple.attach(el, {record: 'yes'}); } catch (e) { return [thrown, e.name, e.message]; }
      return [thrown, 'resolved'];
    })()`);
    c.check(/script\(\) needs the option record: true/.test(refusal[0]) && refusal[1] === 'TypeError' &&
            /record takes true or false/.test(refusal[2]), `without record, script() throws; record: 'yes' ` +
            `is a TypeError (${refusal.join('; ')})`);
    if (opts.engine) {
      const engines = await page.evaluate(`(async () => {
        const el = document.body.appendChild(document.createElement('canvas'));
        const r = await Ripple.attach(el, {...testOptions, paused: true});
        const engine = r.engine;
        r.destroy();
        el.remove();
        return engine;
      })()`);
      c.check(engines === opts.engine, `the runs' ripples ran on the ${engines} engine`);
    }
    c.check(page.errors.length === 0, `no script errors (${page.errors.join('; ')})`);
  } finally {
    await page.close();
  }
  return c.failures;
}

run(main);
