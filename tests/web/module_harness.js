// SPDX-License-Identifier: MIT
// What the module's browser tests share: the package folder, the test page
// and the examples served on one loopback port, pictures from a second port
// (one with CORS, one without; ?delay=MS answers that much later, and
// /cancelled counts the delayed ones the browser gave up on), and a
// fresh browser on the page: headless chromium through the DevTools
// protocol, or with opts.browser 'firefox' firefox-esr through WebDriver
// BiDi, or with 'webkit' WebKitGTK through WebDriver.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const {encodePng} = require('./images');

const DRIVERS = {chromium: './devtools', firefox: './bidi', webkit: './webdriver'};

// Solid pictures for tests that tell one picture from another.
function solidPicture(w, h, [r, g, b]) {
  const rgb = Buffer.alloc(w * h * 3);
  for (let i = 0; i < w * h; ++i) rgb.set([r, g, b], 3 * i);
  return {width: w, height: h, rgb};
}

const TYPES = {'.html': 'text/html; charset=utf-8', '.mjs': 'text/javascript', '.js': 'text/javascript',
               '.wasm': 'application/wasm', '.png': 'image/png', '.css': 'text/css'};

// A w x h test picture: smooth gradients with a grid, so refraction shows.
function testPicture(w, h) {
  const rgb = Buffer.alloc(w * h * 3);
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) {
      const i = (y * w + x) * 3, grid = (x % 16 === 0 || y % 16 === 0) ? 60 : 0;
      rgb[i] = (x * 255 / w) & 0xff;
      rgb[i + 1] = (y * 255 / h) & 0xff;
      rgb[i + 2] = (128 + grid + ((x ^ y) & 31)) & 0xff;
    }
  }
  return {width: w, height: h, rgb};
}

function listen(handler) {
  const server = http.createServer(handler);
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function sendFile(res, file) {
  fs.readFile(file, (err, data) => {
    if (err) return res.writeHead(404).end();
    res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache'});
    res.end(data);
  });
}

// Folders by address prefix: {'/pkg/': dir, ...}; files outside them are 404.
function folderHandler(folders, extra) {
  return (req, res) => {
    const url = new URL(req.url, 'http://x');
    const name = decodeURIComponent(url.pathname);
    if (extra && extra(name, res, url.searchParams)) return;
    for (const [prefix, dir] of Object.entries(folders)) {
      if (!name.startsWith(prefix)) continue;
      const rel = name.slice(prefix.length) || 'index.html';
      const file = path.join(path.resolve(dir), path.normalize(rel.endsWith('/') ? rel + 'index.html' : rel));
      if (!file.startsWith(path.resolve(dir) + path.sep)) break;
      return sendFile(res, file);
    }
    res.writeHead(404).end();
  };
}

// The test page (or page, under the package's server) in the browser
// opts.browser names, once the page says ready.
async function openModulePage(opts, page, ready = 'window.moduleReady', readyMs = 15000) {
  const pngs = {'picture.png': encodePng(testPicture(96, 64)),
                'red.png': encodePng(solidPicture(8, 8, [255, 0, 0])),
                'blue.png': encodePng(solidPicture(8, 8, [0, 0, 255]))};
  let cancelled = 0;  // delayed answers whose request the browser gave up first
  const pictures = (name, res, query) => {
    if (name === '/cancelled') {
      res.writeHead(200, {'Content-Type': 'text/plain', 'Cache-Control': 'no-store'}).end(String(cancelled));
      return true;
    }
    const file = name.replace(/^\/(cors\/)?/, '');
    if (!Object.prototype.hasOwnProperty.call(pngs, file)) return false;
    const headers = {'Content-Type': 'image/png', 'Cache-Control': 'no-store'};
    if (name.startsWith('/cors/')) headers['Access-Control-Allow-Origin'] = '*';
    const delay = Number(query.get('delay')) || 0;
    let answered = false;
    const timer = setTimeout(() => {
      answered = true;
      res.writeHead(200, headers).end(pngs[file]);
    }, delay);
    res.on('close', () => {
      clearTimeout(timer);
      if (!answered) cancelled++;
    });
    return true;
  };
  const folders = {'/pkg/': opts.package, '/test/': path.join(__dirname, 'module')};
  if (opts.examples) folders['/examples/'] = opts.examples;
  const server = await listen(folderHandler(folders, pictures));
  const far = await listen(folderHandler({}, pictures));  // another origin
  const {launch, openPage} = require(DRIVERS[opts.browser || 'chromium']);
  const browser = await launch({webgl: !!opts.webgl});
  const p = await openPage(browser, `http://127.0.0.1:${server.address().port}/${page || 'test/'}`);
  p.origin = `http://127.0.0.1:${server.address().port}`;
  p.farOrigin = `http://127.0.0.1:${far.address().port}`;
  p.browser = browser;
  p.close = async () => {
    await browser.close();
    server.close();
    far.close();
  };
  try {
    await p.waitFor(ready, readyMs);
  } catch (e) {
    await p.close();
    throw e;
  }
  return p;
}

module.exports = {openModulePage, testPicture};
