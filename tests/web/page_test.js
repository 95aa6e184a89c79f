// The page in a real browser on its real clock: node page_test.js --site DIR
// --picture vesk.bmp [--artifacts DIR]. Checks what a visitor sees: the
// canvas and its border, the picture's ring, the title, a click's ripple, a
// right click's storm, a hidden tab's ticks and Escape's end.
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
  const {n, ms} = await page.evaluate('window.__changed');
  if (!c.check(n >= 10 && ms <= 200,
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
  await sleep(400);
  const a = await page.readCanvas();
  await sleep(100);
  const b = await page.readCanvas();
  const share = changedShare(a, b);
  if (!c.check(share > 0.5,
               `right click brings storm: ${(share * 100).toFixed(0)} % of pixels change in 0.1 s`)) {
    c.save('storm-a.png', a);
    c.save('storm-b.png', b);
  }
  const menu = await page.evaluate('window.__menuShown');
  c.check(menu === false, `the right click's context menu is suppressed (${menu})`);
}

// While another tab is in front the browser may hold the timer back; once
// the page is in front again it gets one tick per period, not the missed
// ticks all at once.
async function hiddenTabKeepsPace(c, page) {
  const {targetId} = await page.browser.send('Target.createTarget', {url: 'about:blank'});
  await sleep(1500);
  const hidden = await page.evaluate('document.visibilityState');
  const {targetInfos} = await page.browser.send('Target.getTargets');
  const ours = targetInfos.find((t) => t.type === 'page' && t.url.startsWith('http://127.0.0.1'));
  await page.browser.send('Target.activateTarget', {targetId: ours.targetId});
  const p0 = await page.evaluate('pelluna.presents()');
  await sleep(300);
  const p1 = await page.evaluate('pelluna.presents()');
  await page.browser.send('Target.closeTarget', {targetId});
  c.check(p1 - p0 <= 16,
          `back in front after 1.5 s ${hidden}: ${p1 - p0} frames in 0.3 s (no backlog)`);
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
    c.check(page.errors.length === 0, `no script errors (${page.errors.join('; ')})`);
  } finally {
    await page.close();
  }
  return c.failures;
}

run(main);
