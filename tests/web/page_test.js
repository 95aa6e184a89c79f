// SPDX-License-Identifier: MIT
// The page in a real browser on its real clock: node page_test.js --site DIR
// --picture vesk.bmp [--artifacts DIR]. Checks what a visitor sees: the
// canvas and its border, the picture's ring, the title, a click's ripple, a
// right click's storm, a hidden tab's ticks and Escape's end; then, on the
// virtual clock, the cell under the pointer on a canvas scaled to a
// fractional size and on a phone's screen.
'use strict';
const {options, openPelluna, checker, run} = require('./pelluna_page');
const {decodePng, readPicture} = require('./images');


const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function pixel(img, x, y) {
  const i = (y * img.width + x) * 3;
  return [img.rgb[i], img.rgb[i + 1], img.rgb[i + 2]];
}

const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

// Pixels of the outermost ring of a w x h area at (x0, y0) of img that differ from pic's.
function ringDiffers(img, x0, y0, pic) {
  let n = 0;
  for (let y = 0; y < pic.height; ++y) {
    for (let x = 0; x < pic.width; ++x) {
      if (y > 0 && y < pic.height - 1 && x > 0 && x < pic.width - 1) continue;
      if (!same(pixel(img, x0 + x, y0 + y), pixel(pic, x, y))) ++n;
    }
  }
  return n;
}

// Pixels that differ between a and b inside the square of half-size r at (cx, cy).
function changedAround(a, b, cx, cy, r) {
  let n = 0;
  for (let y = Math.max(0, cy - r); y <= Math.min(a.height - 1, cy + r); ++y) {
    for (let x = Math.max(0, cx - r); x <= Math.min(a.width - 1, cx + r); ++x) {
      if (!same(pixel(a, x, y), pixel(b, x, y))) ++n;
    }
  }
  return n;
}

function changedShare(a, b) {
  return changedAround(a, b, 0, 0, Math.max(a.width, a.height)) / (a.width * a.height);
}

// The black one-pixel border around the canvas on the screenshot, and the
// neutral background just outside it.
function checkFrame(c, shot, outer) {
  const left = Math.round(outer.left), top = Math.round(outer.top);
  const right = Math.round(outer.right) - 1, bottom = Math.round(outer.bottom) - 1;
  let border = 0, background = 0, total = 0;
  for (let x = left; x <= right; ++x) {
    for (const y of [top, bottom]) {
      total++;
      if (same(pixel(shot, x, y), [0, 0, 0])) border++;
      if (same(pixel(shot, x, y + (y === top ? -1 : 1)), [128, 128, 128])) background++;
    }
  }
  for (let y = top + 1; y < bottom; ++y) {
    for (const x of [left, right]) {
      total++;
      if (same(pixel(shot, x, y), [0, 0, 0])) border++;
      if (same(pixel(shot, x + (x === left ? -1 : 1), y), [128, 128, 128])) background++;
    }
  }
  c.check(border === total, `one-pixel black border around the canvas (${border}/${total})`);
  c.check(background === total, `neutral grey background around the border (${background}/${total})`);
  const centred = Math.abs(left + right + 1 - shot.width) <= 1;
  c.check(centred, `canvas centred across the page (${left}..${right} of ${shot.width})`);
}

// A spot whose surroundings still show the first frame: no rain has reached it.
function stillSpot(first, now) {
  for (const [x, y] of [[160, 112], [80, 60], [240, 60], [80, 170], [240, 170], [40, 112]]) {
    if (changedAround(first, now, x, y, 15) === 0) return [x, y];
  }
  return null;
}

// The click goes in as a real mouse event; the page itself times how long
// after that event the pixels around it change.
async function clickRipples(c, page, first) {
  const before = await page.readCanvas();
  const spot = stillSpot(first, before);
  if (!c.check(spot !== null, 'a spot the rain has not reached yet')) return;
  const [x, y] = spot;
  await page.evaluate(`(() => {
    const c = document.getElementById('canvas');
    window.__region = () => c.getContext('2d').getImageData(${x - 10}, ${y - 10}, 21, 21).data;
    window.__before = window.__region();
    window.__changed = new Promise((resolve) => {
      c.addEventListener('mousedown', (ev) => {
        const t0 = performance.now();
        const poll = () => {
          const now = window.__region();
          let n = 0;
          for (let i = 0; i < now.length; i += 4) {
            if (now[i] !== __before[i] || now[i + 1] !== __before[i + 1] || now[i + 2] !== __before[i + 2]) ++n;
          }
          if (n >= 10 || performance.now() - t0 > 2000) resolve({n, ms: performance.now() - t0});
          else setTimeout(poll, 2);
        };
        poll();
      }, {once: true});
    });
  })()`);
  const [cssX, cssY] = await page.clientToCss(x, y);
  await page.click(cssX, cssY, 'left');
  // As in the desktop window's end-to-end test: on a loaded machine two
  // screenshots alone can take half a second.
  const {n, ms} = await page.evaluate('window.__changed');
  if (!c.check(n >= 10 && ms <= 2000,
               `left click at ${spot} changes ${n} pixels around it after ${ms.toFixed(0)} ms`)) {
    c.save('click-before.png', before);
    c.save('click-after.png', await page.readCanvas());
  }
}

async function rightClickStorms(c, page) {
  await page.evaluate(`window.addEventListener('contextmenu',
      (ev) => { window.__menuShown = !ev.defaultPrevented; })`);
  const [cssX, cssY] = await page.clientToCss(160, 112);
  await page.click(cssX, cssY, 'right');
  // Two frames 0.1 s apart, until most pixels differ or 3 s have passed.
  const end = Date.now() + 3000;
  let a, b, share;
  do {
    a = await page.readCanvas();
    await sleep(100);
    b = await page.readCanvas();
    share = changedShare(a, b);
  } while (share <= 0.5 && Date.now() < end);
  if (!c.check(share > 0.5,
               `right click brings storm: ${(share * 100).toFixed(0)} % of pixels change in 0.1 s`)) {
    c.save('storm-a.png', a);
    c.save('storm-b.png', b);
  }
  const menu = await page.evaluate('window.__menuShown');
  c.check(menu === false, `the right click's context menu is suppressed (${menu})`);
}

// While another tab is in front the page is hidden and the browser may hold
// the timer back; once the page is in front again it gets one tick per
// period, not the missed ticks all at once. The page's own clock times the
// frames, so a slow machine widens the bound by the time it really took.
async function hiddenTabKeepsPace(c, page) {
  const {targetId} = await page.browser.send('Target.createTarget', {url: 'about:blank'});
  await sleep(1500);
  const hidden = await page.evaluate('document.visibilityState');
  c.check(hidden === 'hidden', `behind another tab the page is ${hidden}`);
  const {targetInfos} = await page.browser.send('Target.getTargets');
  const ours = targetInfos.find((t) => t.type === 'page' && t.url.startsWith('http://127.0.0.1'));
  await page.browser.send('Target.activateTarget', {targetId: ours.targetId});
  const shown = await page.waitFor(`document.visibilityState === 'visible'`, 5000).catch(() => false);
  c.check(shown === true, 'in front again the page is visible');
  // The first frames within 2 s (a loaded machine may be slow to resume),
  // then the frames of the next 300 ms; a backlog would show in either.
  const {first, burst, frames, ms} = await page.evaluate(`new Promise((resolve) => {
    const t0 = performance.now(), p0 = pelluna.presents();
    const count = () => {
      const t1 = performance.now(), p1 = pelluna.presents();
      setTimeout(() => resolve({first: t1 - t0, burst: p1 - p0, frames: pelluna.presents() - p1,
                                ms: performance.now() - t1}), 300);
    };
    const wait = () => {
      if (pelluna.presents() > p0) count();
      else if (performance.now() - t0 > 2000) resolve({first: null, frames: 0, ms: 0});
      else setTimeout(wait, 5);
    };
    wait();
  })`);
  await page.browser.send('Target.closeTarget', {targetId});
  const firstMost = first === null ? 0 : Math.floor(first / 30) + 2;
  c.check(first !== null && burst <= firstMost,
          first === null ? 'back in front: no frame within 2 s'
                         : `back in front: ${burst} frame(s) after ${first.toFixed(0)} ms (at most ${firstMost})`);
  const most = Math.floor(ms / 30) + 2;
  c.check(frames >= 1 && frames <= most,
          `then ${frames} frames in ${ms.toFixed(0)} ms (1 to ${most}: ticking, no backlog)`);
}

// The cells a left click at each CSS point posts, as [x, y] (null: none).
async function cellsUnder(page, points) {
  await page.evaluate('pelluna.test.posted()');
  const cells = [];
  for (const [x, y] of points) {
    await page.click(x, y, 'left');
    const down = (await page.evaluate('pelluna.test.posted()')).find((e) => e[0] === 1);
    cells.push(down ? [down[1], down[2]] : null);
  }
  return cells;
}

// Every row and column of a canvas that CSS scales down to 248 x 173.6 CSS
// pixels: a click a quarter pixel inside each cell's corners lands in it.
async function scaledCanvasMapsExactly(c, site) {
  const page = await openPelluna(site, '?test');
  try {
    await page.send('Emulation.setDeviceMetricsOverride',
                    {width: 250, height: 600, deviceScaleFactor: 1, mobile: false});
    await page.waitFor('window.pelluna && pelluna.presents() > 0', 15000);
    const box = await page.canvasBox();
    const w = 320, h = 224;
    const targets = [];
    for (let y = 0; y < h; ++y) targets.push([(y * 7) % w, y]);
    for (let x = 0; x < w; ++x) targets.push([x, (x * 5) % h]);
    const points = [];
    for (const [x, y] of targets) {
      points.push([box.left + (x + 0.25) * box.sx, box.top + (y + 0.25) * box.sy]);
      points.push([box.left + (x + 0.75) * box.sx, box.top + (y + 0.75) * box.sy]);
    }
    const cells = await cellsUnder(page, points);
    const wrong = [];
    cells.forEach((cell, i) => {
      const t = targets[i >> 1];
      if (!cell || cell[0] !== t[0] || cell[1] !== t[1]) wrong.push(`${t} got ${cell}`);
    });
    c.check(box.sy * h % 1 !== 0,
            `the canvas is ${(box.sx * w).toFixed(2)} x ${(box.sy * h).toFixed(2)} CSS pixels`);
    c.check(wrong.length === 0, `scaled canvas: ${points.length - wrong.length} of ${points.length} ` +
                                `clicks land on the cell under them ${wrong.slice(0, 3).join('; ')}`);
  } finally {
    await page.close();
  }
}

// A phone (390 x 844 CSS pixels, three device pixels each, touch): the
// canvas shows each client pixel as whole device pixels without smoothing,
// and a tap lands on the cell under it without scrolling or zooming.
async function phoneShowsSharpPixels(c, site) {
  const page = await openPelluna(site, '?test');
  try {
    await page.send('Emulation.setDeviceMetricsOverride',
                    {width: 390, height: 844, deviceScaleFactor: 3, mobile: true});
    await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 2});
    await page.send('Page.reload');
    await page.waitFor('window.pelluna && pelluna.presents() > 0 && pelluna.test', 15000);
    await page.evaluate('pelluna.test.step()');
    const look = await page.evaluate(`(() => {
      const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
      return {perPixel: (r.width - 2) * devicePixelRatio / c.width,
              rendering: getComputedStyle(c).imageRendering};
    })()`);
    c.check(Number.isInteger(look.perPixel) && look.rendering === 'pixelated',
            `phone: ${look.perPixel} device pixels a client pixel, image-rendering ${look.rendering}`);
    c.save('phone.png', await page.screenshot());
    const box = await page.canvasBox();
    await page.evaluate('pelluna.test.posted()');
    await page.tap([[box.left + 250.5 * box.sx, box.top + 200.5 * box.sy]]);
    const down = (await page.evaluate('pelluna.test.posted()')).find((e) => e[0] === 1);
    const still = await page.evaluate('[scrollX, scrollY, visualViewport.scale]');
    c.check(down && down[1] === 250 && down[2] === 200,
            `phone: a tap on cell 250,200 lands on ${down ? down.slice(1, 3) : 'nothing'}`);
    c.check(still.join() === '0,0,1', `phone: the page neither scrolls nor zooms (${still})`);
  } finally {
    await page.close();
  }
}

// After Escape the page offers to start the program again: the button
// loads a fresh instance, which shows its window and frames and ends on
// Escape as the first did.
async function restartRuns(c, page) {
  const button = await page.evaluate(`(() => {
    const b = document.getElementById('restart'), r = b.getBoundingClientRect();
    return {shown: !b.hidden && r.width > 0, x: r.left + r.width / 2, y: r.top + r.height / 2};
  })()`);
  c.check(button.shown, 'after Escape the page shows its "Start again" button');
  if (!button.shown) return;
  await page.click(button.x, button.y, 'left');
  const again = await page.waitFor(`window.pellunaStarts === 2 && window.pelluna.presents() > 5 &&
      document.getElementById('status').textContent === '' &&
      getComputedStyle(document.getElementById('canvas')).visibility === 'visible' &&
      document.getElementById('restart').hidden`, 5000).catch(() => false);
  const seen = again === true ? '' : await page.evaluate(`JSON.stringify([window.pellunaStarts,
      window.pelluna.presents(), document.getElementById('status').textContent])`);
  c.check(again === true, `the button starts a fresh instance that shows its window and ticks ${seen}`);
  await page.key(27, 'Escape');
  const status = await page.waitFor(
      `(/ended/.test(document.getElementById('status').textContent) &&
        document.getElementById('status').textContent)`, 3000).catch(() => '');
  c.check(status === 'Pelluna ended (exit code 0)', `Escape ends the second instance too: "${status}"`);
}

async function main() {
  const opts = options(process.argv.slice(2), ['site', 'picture']);
  const c = checker(opts.artifacts);
  const pic = readPicture(opts.picture);
  const page = await openPelluna(opts.site);
  try {
    await page.waitFor('window.pelluna && pelluna.presents() > 0', 15000);
    const first = await page.readCanvas();
    c.check(first.width === 320 && first.height === 224, `canvas is ${first.width}x${first.height}`);
    const ringBad = ringDiffers(first, 0, 0, pic);
    if (!c.check(ringBad === 0, `outermost ring equals the picture (${ringBad} differ)`)) {
      c.save('first-frame.png', first);
    }
    const build = await page.evaluate('window.pellunaBuild');
    c.check(build === 'simd', `a browser with WebAssembly SIMD gets the page's ${build} build`);
    const layout = await page.evaluate('pelluna.layoutChecked()');
    c.check(layout === 12, `the page checked the input record against the program's (${layout} words)`);
    const title = await page.evaluate('document.title');
    c.check(title === 'Pelluna\u7279\u6548', `title "${title}"`);

    const shot = decodePng(await page.screenshot());
    const box = await page.canvasBox();
    const screenRing = ringDiffers(shot, Math.round(box.left), Math.round(box.top), pic);
    c.check(screenRing === 0, `the screen shows the picture's ring inside the border (${screenRing} differ)`);
    checkFrame(c, shot, box.outer);
    if (c.failures.length) c.save('screenshot.png', shot);

    await clickRipples(c, page, first);
    await rightClickStorms(c, page);
    await hiddenTabKeepsPace(c, page);

    await page.key(27, 'Escape');
    const status = await page.waitFor(
        `(/ended/.test(document.getElementById('status').textContent) &&
          document.getElementById('status').textContent)`, 3000).catch(() => '');
    c.check(status === 'Pelluna ended (exit code 0)', `Escape: #status says "${status}"`);
    await restartRuns(c, page);
    c.check(page.errors.length === 0, `no script errors (${page.errors.join('; ')})`);
  } finally {
    await page.close();
  }
  await scaledCanvasMapsExactly(c, opts.site);
  await phoneShowsSharpPixels(c, opts.site);
  return c.failures;
}

run(main);
