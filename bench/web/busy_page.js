// SPDX-License-Identifier: MIT
// What the main-thread busy benchmarks share: their options, a server for
// one generated page and the module's package beside it, the DevTools
// Performance metrics they read, and the medians they report.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

// --name value pairs over defaults; --package is required.
function readOptions(argv, defaults, usage) {
  const o = {...defaults};
  for (let i = 0; i + 1 < argv.length; i += 2) o[argv[i].replace(/^--/, '')] = argv[i + 1];
  if (!o.package) throw new Error(`usage: ${usage}`);
  return o;
}

// Serves page at / and the package's files at /pkg/.
function servePage(pkg, page) {
  const types = {'.mjs': 'text/javascript', '.wasm': 'application/wasm'};
  const root = path.resolve(pkg);
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://x').pathname;
    if (name === '/') return res.writeHead(200, {'Content-Type': 'text/html'}).end(page);
    const file = name.startsWith('/pkg/') && path.join(root, path.basename(name));
    fs.readFile(file || '', (err, data) => {
      if (err) return res.writeHead(404).end();
      res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The page's busy and script milliseconds so far (Performance.enable first).
async function taskMetrics(page) {
  const {metrics} = await page.send('Performance.getMetrics');
  const m = Object.fromEntries(metrics.map(({name, value}) => [name, value]));
  return {task: m.TaskDuration, script: m.ScriptDuration};
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

module.exports = {readOptions, servePage, taskMetrics, median, sleep};
