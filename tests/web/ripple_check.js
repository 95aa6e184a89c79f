// SPDX-License-Identifier: MIT
// What the loading tests share: a loopback server of folders (with extra
// headers for the pages, such as a Content-Security-Policy), and the check
// that a page of loading/ripple-page.js ripples: a real click on its paused
// canvas, ten ticks, and a frame that changed and equals pelluna-render's.
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const {readCanvasJs} = require('./pelluna_page');
const {readPicture, encodePng} = require('./images');
const {testPicture} = require('./module_harness');

const TYPES = {'.html': 'text/html; charset=utf-8', '.mjs': 'text/javascript', '.js': 'text/javascript',
               '.wasm': 'application/wasm', '.png': 'image/png', '.css': 'text/css'};
const W = 96, H = 64, AT = [40, 30], TICKS = 10;

// Serves {prefix: folder} on loopback; headers(urlObject) gives the extra
// headers of an HTML page. Resolves to the server; server.url is its origin.
function serveFolders(folders, headers) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    const name = decodeURIComponent(url.pathname);
    for (const [prefix, dir] of Object.entries(folders)) {
      if (!name.startsWith(prefix)) continue;
      const rel = name.slice(prefix.length);
      const file = path.join(path.resolve(dir), path.normalize(!rel || rel.endsWith('/') ? rel + 'index.html' : rel));
      if (!file.startsWith(path.resolve(dir) + path.sep)) break;
      return fs.readFile(file, (err, data) => {
        if (err) return res.writeHead(404).end();
        const type = TYPES[path.extname(file)] || 'application/octet-stream';
        res.writeHead(200, {'Content-Type': type, 'Cache-Control': 'no-cache',
                            ...(type.startsWith('text/html') && headers ? headers(url) : {})});
        res.end(data);
      });
    }
    res.writeHead(404).end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    server.url = `http://127.0.0.1:${server.address().port}`;
    resolve(server);
  }));
}

// pelluna-render's frame after a click at AT on tick 0 and TICKS ticks in mode off.
function renderedFrame(render, work) {
  const dir = path.join(work, 'render');
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  fs.writeFileSync(path.join(work, 'picture.png'), encodePng(testPicture(W, H)));
  execFileSync(render, ['--picture', path.join(work, 'picture.png'), '--mode', 'off', '--ticks', String(TICKS),
                        '--click', `0:${AT[0]},${AT[1]}`, '--out', dir + '/'], {stdio: 'inherit'});
  return readPicture(path.join(dir, `frame-${String(TICKS).padStart(5, '0')}.png`));
}

const readCanvas = async (page) => {
  const v = await page.evaluate(readCanvasJs('canvas'));
  return {width: v.width, height: v.height, rgb: Buffer.from(v.rgb, 'base64')};
};

// Checks that the page ripples; label names it in the output.
async function checkRipples(c, page, label, want) {
  const started = await page.waitFor('window.pageDone', 20000).then(() => true, () => false);
  if (!c.check(started, `${label}: the page starts${started ? '' : ` (${page.errors.join('; ')})`}`)) return;
  const failure = await page.evaluate('window.pageFailure || ""');
  if (!c.check(!failure, `${label}: attach resolves${failure ? ` (${failure})` : ''}`)) return;
  const before = await readCanvas(page);
  // The centre of cell AT: the canvas sits at (10, 10), a cell per CSS pixel.
  await page.click(10 + AT[0] + 0.5, 10 + AT[1] + 0.5, 'left');
  await page.evaluate(`pageRipple.step(${TICKS})`);
  const after = await readCanvas(page);
  const same = after.width === want.width && after.height === want.height && after.rgb.equals(want.rgb);
  if (!same) {
    c.save(`${label.replace(/\W+/g, '-')}-page.png`, after);
    c.save('render.png', want);
  }
  c.check(!after.rgb.equals(before.rgb) && same,
          `${label}: a click ripples, and ${TICKS} ticks later the frame equals pelluna-render's`);
}

module.exports = {serveFolders, renderedFrame, checkRipples};
