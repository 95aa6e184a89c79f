// SPDX-License-Identifier: MIT
// The loopback file server serves the folder's files and nothing outside it.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {serve} = require('../../scripts/serve-web');

function get(port, rawPath, method) {
  return new Promise((resolve, reject) => {
    const req = http.request({host: '127.0.0.1', port, path: rawPath, method: method || 'GET'}, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({status: res.statusCode, type: res.headers['content-type'], body}));
    });
    req.on('error', reject);
    req.end();
  });
}

(async () => {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), 'pelluna-serve-'));
  const site = path.join(base, 'site');
  fs.mkdirSync(site);
  fs.writeFileSync(path.join(site, 'index.html'), 'page');
  fs.writeFileSync(path.join(site, 'pelluna.wasm'), 'wasm');
  fs.writeFileSync(path.join(base, 'secret.txt'), 'secret');
  const server = await serve(site, 0);
  const port = server.address().port;
  const cases = [
    ['/', 200, 'text/html; charset=utf-8', 'page'],
    ['/index.html?test', 200, 'text/html; charset=utf-8', 'page'],
    ['/pelluna.wasm', 200, 'application/wasm', 'wasm'],
    ['/missing.js', 404],
    ['/../secret.txt', 404],
    ['/%2e%2e/secret.txt', 404],
    ['/%2E%2E%2Fsecret.txt', 404],
    ['/..%5csecret.txt', 404],
    ['/%00', 404],
    ['/%zz', 404],
  ];
  let failed = 0;
  for (const [p, status, type, body] of cases) {
    const r = await get(port, p);
    const ok = r.status === status && (!type || r.type === type) && (body === undefined || r.body === body);
    console.log(`${ok ? 'ok  ' : 'FAIL'} GET ${p} -> ${r.status} ${r.type || ''}`);
    if (!ok) failed++;
  }
  const post = await get(port, '/', 'POST');
  console.log(`${post.status === 404 ? 'ok  ' : 'FAIL'} POST / -> ${post.status}`);
  if (post.status !== 404) failed++;
  const c = server.address().address;
  console.log(`${c === '127.0.0.1' ? 'ok  ' : 'FAIL'} listens on ${c} only`);
  if (c !== '127.0.0.1') failed++;
  // A port in use: the program names the variable that picks another.
  const busy = require('child_process').spawnSync(process.execPath,
      [path.join(__dirname, '../../scripts/serve-web.js'), site, String(port)], {encoding: 'utf8'});
  const named = busy.status === 1 && /port \d+ is in use; PORT=N bash scripts\/web\.sh/.test(busy.stderr);
  console.log(`${named ? 'ok  ' : 'FAIL'} a busy port -> ${busy.status}: ${busy.stderr.trim()}`);
  if (!named) failed++;
  server.close();
  fs.rmSync(base, {recursive: true, force: true});
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
