// SPDX-License-Identifier: MIT
// The module's canvases show exactly pelluna-render's frames for the same
// picture and events: a start in each mode (and the element's in 'off'),
// one instance, then two on one page in different modes stepped in turn,
// one of them scaled by CSS to fractional pixels and clicked through the
// real pointer path (or, where the driver has no pointer input, dropped
// with drop() on the same cells), the first of a pair with its presets
// scaled to its area, as pelluna-render's --scale-to-area.
// node module_exact_test.js --package DIR --render pelluna-render --work DIR
// [--engine simd|scalar|gpu|worker] [--browser chromium|firefox|webkit]
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {options, checker, run, readCanvasJs} = require('./pelluna_page');
const {readPicture, encodePng} = require('./images');
const {openModulePage, testPicture} = require('./module_harness');

const TICKS = 40;
const W = 96, H = 64;

// Events after tick T, as the page makes them and as pelluna-render takes them.
const SOLO = [
  {tick: 0, drop: [48, 32]},
  {tick: 0, drop: [0, 0]},
  {tick: 6, mode: 'storm'},
  {tick: 12, drop: [W - 1, H - 1]},
  {tick: 18, mode: 'mover'},
  {tick: 26, mode: 'off'},
  {tick: 26, drop: [20, 50]},
  {tick: 33, mode: 'rain'},
];
const PAIR_A = {start: 'storm', script: [{tick: 3, drop: [10, 10]}, {tick: 20, mode: 'mover'}]};
const PAIR_B = {start: 'rain', script: [{tick: 0, click: [70, 40]}, {tick: 10, click: [0, H - 1]},
                                         {tick: 16, click: [W - 1, 0]}, {tick: 26, click: [33, 21]}]};
// attach({mode}) starts as --mode does, the moving source's draws on the
// way included; then the next mode at tick 5 and drops, so that the
// generator's later draws show.
const CYCLE = ['rain', 'storm', 'mover', 'off'];
const next = (mode) => CYCLE[(CYCLE.indexOf(mode) + 1) % 4];
const STARTS = CYCLE.map((start) => ({start, script: [
  {tick: 5, mode: next(start)}, {tick: 9, drop: [30, 20]}, {tick: 17, mode: next(next(start))}]}));
const START_TICKS = 30;

function renderFrames(opts, name, start, script, ticks = TICKS, extra = []) {
  const dir = path.join(opts.work, name);
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  const args = ['--picture', path.join(opts.work, 'picture.png'), '--ticks', String(ticks),
                '--mode', start, ...extra];
  // The page's setMode changes the mode directly: to the next mode, that is
  // what a right click does.
  let mode = start;
  for (const e of script) {
    if (e.mode) {
      if (e.mode !== next(mode)) throw new Error(`${name}: ${mode} to ${e.mode} is no right click`);
      args.push('--right-click', String(e.tick));
      mode = e.mode;
    } else {
      const [x, y] = e.drop || e.click;
      args.push('--click', `${e.tick}:${x},${y}`);
    }
  }
  execFileSync(opts.render, [...args, '--out', dir + '/'], {stdio: 'inherit'});
  return (t) => readPicture(path.join(dir, `frame-${String(t).padStart(5, '0')}.png`));
}

// The element in a mode, paused, at one cell per CSS pixel of its own
// picture (the same PNG the renderer reads).
const ELEMENT = (id, mode) => `(async () => {
  const el = document.createElement('pelluna-ripple');
  for (const [name, value] of [['src', '/picture.png'], ['mode', '${mode}'], ['paused', ''], ['resolution', '1']]) {
    el.setAttribute(name, value);
  }
  document.body.append(el);
  window.ripples = window.ripples || {};
  const r = window.ripples['${id}'] = await el.ready;
  return [r.width, r.height];
})()`;

// Makes a canvas with the picture as an ImageData and attaches a paused ripple.
const ATTACH = (id, mode, css, resolution, more = '') => `(async () => {
  const c = document.createElement('canvas');
  c.id = '${id}';
  c.style.cssText = '${css}';
  document.body.append(c);
  const d = pictureData(${W}, ${H});
  window.ripples = window.ripples || {};
  const r = await Ripple.attach(c, {...window.testOptions, picture: d, paused: true, mode: '${mode}',
                                    resolution: ${resolution}${more}});
  window.ripples['${id}'] = r;
  return [r.width, r.height, r.engine];
})()`;


// The centre of cell (x, y) of canvas id in viewport CSS pixels, inside its
// border and padding of e CSS pixels on each side.
const CELL_CENTRE = (id, x, y, e) => `(() => {
  const c = document.getElementById('${id}'), r = c.getBoundingClientRect();
  const w = r.width - 2 * ${e}, h = r.height - 2 * ${e};
  return [r.left + ${e} + (${x} + 0.5) * w / c.width, r.top + ${e} + (${y} + 0.5) * h / c.height];
})()`;
const B_EDGE = 3 + 2.5;

async function apply(page, id, e) {
  const r = `ripples['${id}']`;
  if (e.mode) await page.evaluate(`${r}.setMode('${e.mode}')`);
  else if (e.drop) await page.evaluate(`${r}.drop(${e.drop[0]}, ${e.drop[1]})`);
  else {
    const [x, y] = await page.evaluate(CELL_CENTRE(id, e.click[0], e.click[1], B_EDGE));
    if (page.click) await page.click(x, y, 'left');
    else {
      // drop() takes CSS pixels of the content box.
      await page.evaluate(`(() => { const b = document.getElementById('${id}').getBoundingClientRect();
        ${r}.drop(${x} - b.left - ${B_EDGE}, ${y} - b.top - ${B_EDGE}); })()`);
    }
  }
}

async function compare(c, page, id, want, t, label) {
  const v = await page.evaluate(readCanvasJs(id, `ripples['${id}'].canvas`));
  const got = {width: v.width, height: v.height, rgb: Buffer.from(v.rgb, 'base64')};
  const exp = want(t);
  const same = got.width === exp.width && got.height === exp.height && got.rgb.equals(exp.rgb);
  if (!same && !c.saved[label]) {
    c.saved[label] = true;
    c.save(`${label}-${t}-page.png`, got);
    c.save(`${label}-${t}-render.png`, exp);
  }
  return same;
}

async function main() {
  const opts = options(process.argv.slice(2), ['package', 'render', 'work']);
  const c = checker(path.join(opts.work, 'artifacts'));
  c.saved = {};  // the first differing frame of each run is saved
  fs.mkdirSync(opts.work, {recursive: true});
  const pic = testPicture(W, H);
  fs.writeFileSync(path.join(opts.work, 'picture.png'), encodePng(pic));
  const starts = STARTS.map((s) => renderFrames(opts, `start-${s.start}`, s.start, s.script, START_TICKS));
  const solo = renderFrames(opts, 'solo', 'rain', SOLO);
  const pairA = renderFrames(opts, 'pair-a', PAIR_A.start, PAIR_A.script, TICKS, ['--scale-to-area']);
  const pairB = renderFrames(opts, 'pair-b', PAIR_B.start, PAIR_B.script);

  // simd and scalar: the wasm builds on the main thread; gpu: the SIMD
  // build's drops with WebGL2's step and render (SwiftShader in chromium);
  // worker: the SIMD build's drops here, its step and render in a Worker
  // (where a step() resolves only once the Worker's frame shows).
  const engine = opts.engine || 'simd';
  const browser = opts.browser || 'chromium';
  const query = {simd: '?engine=cpu', scalar: '?scalar&engine=cpu', gpu: '?engine=gpu',
                 worker: '?engine=worker'}[engine];
  const page = await openModulePage({...opts, webgl: engine === 'gpu'}, `test/${query}`);
  try {
    const stats = await page.evaluate('Ripple.stats()');
    const loaded = await page.evaluate(`performance.getEntriesByType('resource')
        .map((e) => e.name).filter((n) => n.endsWith('.wasm')).map((n) => n.split('/').pop()).join()`);
    const wantFile = engine === 'scalar' ? 'pelluna-scalar.wasm' : 'pelluna.wasm';
    c.check(stats.simd === (engine !== 'scalar') && loaded === wantFile,
            `${browser}: the ${engine} build runs (${loaded})`);
    await page.evaluate(`window.pictureRgb = '${pic.rgb.toString('base64')}'`);

    // A start in each mode, each on a canvas of its own.
    for (const [i, s] of STARTS.entries()) {
      const id = `start-${s.start}`;
      await page.evaluate(ATTACH(id, s.start, `width: ${W}px; height: ${H}px`, 1));
      let differStart = 0;
      for (let t = 0; t <= START_TICKS; ++t) {
        if (!await compare(c, page, id, starts[i], t, id)) differStart++;
        for (const e of s.script.filter((x) => x.tick === t)) await apply(page, id, e);
        if (t < START_TICKS) await page.evaluate(`ripples['${id}'].step()`);
      }
      c.check(differStart === 0, `attach in ${s.start}, setMode('${next(s.start)}') at tick 5: ` +
              `${START_TICKS + 1} frames equal pelluna-render --mode ${s.start}'s (${differStart} differ)`);
      await page.evaluate(`ripples['${id}'].destroy()`);
    }
    // The element starts in 'off' as attach does.
    const offStart = STARTS.findIndex((s) => s.start === 'off');
    const elSize = await page.evaluate(ELEMENT('element-off', 'off'));
    let differElement = 0;
    for (let t = 0; t <= START_TICKS; ++t) {
      if (!await compare(c, page, 'element-off', starts[offStart], t, 'element-off')) differElement++;
      for (const e of STARTS[offStart].script.filter((x) => x.tick === t)) await apply(page, 'element-off', e);
      if (t < START_TICKS) await page.evaluate(`ripples['element-off'].step()`);
    }
    c.check(elSize.join() === `${W},${H}` && differElement === 0,
            `<pelluna-ripple mode="off"> (${elSize.join(' × ')}): ${START_TICKS + 1} frames equal ` +
            `pelluna-render --mode off's (${differElement} differ)`);
    await page.evaluate(`document.querySelector('pelluna-ripple').remove()`);

    // One instance, its canvas at the picture's own size.
    const size = await page.evaluate(ATTACH('solo', 'rain', `width: ${W}px; height: ${H}px`, 1));
    c.check(size[0] === W && size[1] === H, `solo surface is ${size[0]} × ${size[1]} cells`);
    const wantEngine = {gpu: 'gpu', worker: 'worker'}[engine] || 'cpu';
    c.check(size[2] === wantEngine, `the surface runs on the ${size[2]} engine (${wantEngine} wanted)`);
    let differ = 0;
    for (let t = 0; t <= TICKS; ++t) {
      if (!await compare(c, page, 'solo', solo, t, 'solo')) differ++;
      for (const e of SOLO.filter((s) => s.tick === t)) await apply(page, 'solo', e);
      if (t < TICKS) await page.evaluate(`ripples.solo.step()`);
    }
    c.check(differ === 0, `one instance: ${TICKS + 1} frames equal pelluna-render's (${differ} differ)`);
    await page.evaluate(`ripples.solo.destroy()`);

    // Two at once: A at its own size in storm, B drawn by CSS at 1.51 times
    // with fractional CSS pixels and clicked; stepped in turn, B by twos.
    await page.evaluate(ATTACH('a', PAIR_A.start, `width: ${W}px; height: ${H}px`, 1,
                               ', scaleToArea: true'));
    const bSize = await page.evaluate(ATTACH('b', PAIR_B.start,
        `width: ${W * 1.51}px; height: ${H * 1.51}px; border: 3px solid red; padding: 2.5px`, 1 / 1.51));
    c.check(bSize[0] === W && bSize[1] === H && bSize[2] === wantEngine,
            `scaled surface is ${bSize.join(' × ')} cells`);
    let differA = 0, differB = 0;
    for (let t = 0; t <= TICKS; ++t) {
      if (!await compare(c, page, 'a', pairA, t, 'pair-a')) differA++;
      for (const e of PAIR_A.script.filter((s) => s.tick === t)) await apply(page, 'a', e);
      if (t % 2 === 0) {
        if (!await compare(c, page, 'b', pairB, t, 'pair-b')) differB++;
        // B's events fall on even ticks, where it stands between its steps.
        for (const e of PAIR_B.script.filter((s) => s.tick === t)) await apply(page, 'b', e);
        if (t < TICKS) await page.evaluate(`ripples.b.step(2)`);
      }
      if (t < TICKS) await page.evaluate(`ripples.a.step()`);
    }
    c.check(differA === 0, `instance A (storm, mover, scaled to its area) beside B: frames equal (${differA} differ)`);
    c.check(differB === 0, `instance B (rain, ${page.click ? 'clicks' : 'drop()s'} on a scaled canvas): frames equal (${differB} differ)`);
    c.check(page.errors.length === 0, `no script errors (${page.errors.join('; ')})`);
  } finally {
    await page.close();
  }
  return c.failures;
}

run(main);
