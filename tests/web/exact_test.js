// SPDX-License-Identifier: MIT
// The page on its virtual clock (?test) draws exactly the frames the
// offline renderer writes for the same input: node exact_test.js --site DIR
// --render pelluna-render --work DIR [--build simd|scalar]. The input goes
// in as real mouse and touch events, once through a canvas that CSS draws
// at twice its size. --build scalar runs the page in a browser that is
// taken to lack WebAssembly SIMD, so the page must pick its scalar build.
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {options, openPelluna, checker, run} = require('./pelluna_page');
const {readPicture} = require('./images');

const TICKS = 60;

// After tick T: how the page is touched, and the same for pelluna-render.
const SCRIPT = [
  {tick: 0, how: 'click', x: 160, y: 112},
  {tick: 0, how: 'click', x: 0, y: 0},  // the first client pixel
  {tick: 8, how: 'right'},               // storm
  {tick: 14, how: 'tap', x: 80, y: 70},
  {tick: 16, how: 'swipe'},              // no tap: nothing happens
  {tick: 20, how: 'two-finger tap'},     // moving source
  {tick: 30, how: 'scaled click', x: 301, y: 201},
  {tick: 30, how: 'click', x: 319, y: 223},  // the last client pixel
  {tick: 44, how: 'right'},                  // off
  {tick: 44, how: 'click', x: 40, y: 180},
];

function renderArgs() {
  const args = ['--ticks', String(TICKS)];
  for (const e of SCRIPT) {
    if (e.how === 'swipe') continue;
    if (e.how === 'right' || e.how === 'two-finger tap') args.push('--right-click', String(e.tick));
    else args.push('--click', `${e.tick}:${e.x},${e.y}`);
  }
  return args;
}

async function touch(page, e) {
  if (e.how === 'click' || e.how === 'scaled click') {
    const [x, y] = await page.clientToCss(e.x, e.y);
    await page.click(x, y, 'left');
  } else if (e.how === 'right') {
    const [x, y] = await page.clientToCss(160, 112);
    await page.click(x, y, 'right');
  } else if (e.how === 'tap') {
    await page.tap([await page.clientToCss(e.x, e.y)]);
  } else if (e.how === 'swipe') {
    await page.swipe(await page.clientToCss(100, 150), await page.clientToCss(200, 150));
  } else {
    await page.tap([await page.clientToCss(100, 100), await page.clientToCss(200, 120)]);
  }
}

const SCALE = (on) => `document.getElementById('canvas').style.width = '${on ? '640px' : ''}'`;

async function main() {
  const opts = options(process.argv.slice(2), ['site', 'render', 'work']);
  const c = checker(path.join(opts.work, 'artifacts'));
  const framesDir = path.join(opts.work, 'frames');
  fs.rmSync(framesDir, {recursive: true, force: true});
  fs.mkdirSync(framesDir, {recursive: true});
  execFileSync(opts.render, [...renderArgs(), '--out', framesDir + '/'], {stdio: 'inherit'});
  const expected = (t) => readPicture(path.join(framesDir, `frame-${String(t).padStart(5, '0')}.png`));

  const build = opts.build || 'simd';
  const page = await openPelluna(opts.site, '?test');
  try {
    if (build === 'scalar') {
      await page.send('Page.addScriptToEvaluateOnNewDocument',
                      {source: 'WebAssembly.validate = () => false;'});
      await page.send('Page.reload');
    }
    await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 2});
    await page.waitFor('window.pelluna && pelluna.test', 15000);
    const chosen = await page.evaluate('window.pellunaBuild');
    c.check(chosen === build, `the page runs its ${chosen} build (${build} expected)`);
    let mismatched = 0;
    for (let t = 0; t <= TICKS; ++t) {
      await page.evaluate('pelluna.test.idle()');
      const got = await page.readCanvas();
      const want = expected(t);
      if (!got.rgb.equals(want.rgb)) {
        if (mismatched++ === 0) {
          c.save(`frame-${t}-page.png`, got);
          c.save(`frame-${t}-render.png`, want);
        }
      }
      if (t === TICKS) break;
      for (const e of SCRIPT.filter((s) => s.tick === t)) {
        if (e.how === 'scaled click') await page.evaluate(SCALE(true));
        await touch(page, e);
        if (e.how === 'scaled click') await page.evaluate(SCALE(false));
      }
      const stepped = await page.evaluate('pelluna.test.step()');
      if (!stepped) throw new Error(`nothing was due after tick ${t}`);
    }
    c.check(mismatched === 0, `${TICKS + 1} frames equal pelluna-render's (${mismatched} differ)`);
    // One long jump of the clock gives one tick, not the ones it skipped.
    const before = await page.evaluate('pelluna.presents()');
    await page.evaluate('pelluna.test.step(10000)');
    const after = await page.evaluate('pelluna.presents()');
    c.check(after - before === 1, `10 s at once on the clock: ${after - before} tick(s)`);
    c.check(page.errors.length === 0, `no script errors (${page.errors.join('; ')})`);
  } finally {
    await page.close();
  }
  return c.failures;
}

run(main);
