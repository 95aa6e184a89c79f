// SPDX-License-Identifier: MIT
// What the browser tests share: the page served on loopback in a fresh
// headless chromium, the canvas's own pixels, client-to-CSS coordinates,
// and checks that save what they saw when they fail.
'use strict';
const fs = require('fs');
const path = require('path');
const {launch, openPage} = require('./devtools');
const {encodePng} = require('./images');
const {serve} = require('../../scripts/serve-web');

// Command-line options --name value into an object.
function options(argv, required) {
  const opts = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) throw new Error(`bad option ${argv[i]}`);
    opts[argv[i].slice(2)] = argv[i + 1];
  }
  for (const name of required) {
    if (!opts[name]) throw new Error(`--${name} is required`);
  }
  return opts;
}

// The canvas with that id (or that expression's) as {width, height, rgb:
// base64}, read back from its 2D context.
const readCanvasJs = (id, canvas) => `(() => {
  const c = ${canvas || `document.getElementById('${id}')`};
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const n = c.width * c.height, rgb = new Uint8Array(n * 3);
  for (let i = 0; i < n; ++i) {
    rgb[3 * i] = d[4 * i]; rgb[3 * i + 1] = d[4 * i + 1]; rgb[3 * i + 2] = d[4 * i + 2];
  }
  let s = '';
  for (let i = 0; i < rgb.length; i += 8192) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
  return {width: c.width, height: c.height, rgb: btoa(s)};
})()`;
const READ_CANVAS = readCanvasJs('canvas');

// Where client pixel (x, y)'s centre is in CSS pixels, however CSS scales the
// canvas: the content box from the unrounded rectangle less borders and
// padding (clientWidth and clientLeft are rounded to whole pixels).
const CANVAS_BOX = `(() => {
  const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
  const st = getComputedStyle(c), px = (name) => parseFloat(st[name]) || 0;
  const left = px('borderLeftWidth') + px('paddingLeft'), top = px('borderTopWidth') + px('paddingTop');
  const width = r.width - left - px('borderRightWidth') - px('paddingRight');
  const height = r.height - top - px('borderBottomWidth') - px('paddingBottom');
  return {left: r.left + left, top: r.top + top, sx: width / c.width, sy: height / c.height,
          outer: {left: r.left, top: r.top, right: r.right, bottom: r.bottom}};
})()`;

async function openPelluna(site, query) {
  const server = await serve(site, 0);
  const browser = await launch();
  const page = await openPage(browser, `http://127.0.0.1:${server.address().port}/${query || ''}`);
  page.readCanvas = async () => {
    const v = await page.evaluate(READ_CANVAS);
    return {width: v.width, height: v.height, rgb: Buffer.from(v.rgb, 'base64')};
  };
  page.canvasBox = () => page.evaluate(CANVAS_BOX);
  page.clientToCss = async (x, y) => {
    const b = await page.canvasBox();
    return [b.left + (x + 0.5) * b.sx, b.top + (y + 0.5) * b.sy];
  };
  page.browser = browser;
  page.close = async () => {
    await browser.close();
    server.close();
  };
  return page;
}

// Records failed checks; each check names what it looked at.
function checker(artifacts) {
  const failures = [];
  return {
    check(ok, what) {
      console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
      if (!ok) failures.push(what);
      return ok;
    },
    save(name, image) {
      if (!artifacts) return;
      fs.mkdirSync(artifacts, {recursive: true});
      const file = path.join(artifacts, name);
      fs.writeFileSync(file, Buffer.isBuffer(image) ? image : encodePng(image));
      console.log(`     saved ${file}`);
    },
    failures,
  };
}

// Runs main and sets the exit code: 0 only if every check passed.
function run(main) {
  main().then((failures) => {
    console.log(failures.length ? `${failures.length} check(s) failed` : 'all checks passed');
    process.exit(failures.length ? 1 : 0);
  }, (err) => {
    console.error(err && err.stack || err);
    process.exit(1);
  });
}

module.exports = {options, openPelluna, checker, run, readCanvasJs};
