// SPDX-License-Identifier: MIT
// Serves a folder of static files on loopback: node serve-web.js DIR [PORT]
// (PORT 0 picks a free one). Prints the address once it listens. Only files
// inside DIR are served, read-only; anything else is 404.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.bmp': 'image/bmp',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.json': 'application/json',
};

function serve(dir, port, host) {
  const root = fs.realpathSync(dir);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch (e) {
      name = null;
    }
    const file = name === null || name.includes('\0') ? null : path.join(root, path.normalize(name));
    const target = file && name.endsWith('/') ? path.join(file, 'index.html') : file;
    if ((req.method !== 'GET' && req.method !== 'HEAD') || !target ||
        (target !== root && !target.startsWith(root + path.sep))) {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(target, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(target)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      res.end(req.method === 'HEAD' ? undefined : data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host || '127.0.0.1', () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const dir = process.argv[2];
  const port = Number(process.argv[3] || 8000);
  if (!dir || !fs.existsSync(path.join(dir, 'index.html'))) {
    console.error('usage: node serve-web.js DIR [PORT]  (DIR holds index.html)');
    process.exit(2);
  }
  serve(dir, port).then((server) => {
    console.log(`Serving ${dir} on http://127.0.0.1:${server.address().port}/ (Ctrl+C ends)`);
  }, (err) => {
    // scripts/web.sh passes its PORT here.
    const why = err.code === 'EADDRINUSE' ?
      `port ${port} is in use; PORT=N bash scripts/web.sh serves on port N instead` : err.message;
    console.error(`serve-web.js: ${why}`);
    process.exit(1);
  });
}
