// SPDX-License-Identifier: MIT
// A small W3C WebDriver client for Debian's WebKitGTK (webkit2gtk-driver:
// WebKitWebDriver on a loopback port, driving its MiniBrowser on a private
// Xvfb display), with devtools.js's shape: launch, openPage, and a page's
// evaluate, waitFor, screenshot and errors, so that one test body runs in
// either browser. Only node's standard library is used.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const {pollFor} = require('./devtools');
const {startXvfb, requireProgram} = require('./xvfb');

const DRIVER = process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver';
const MINIBROWSER = process.env.WEBKIT_MINIBROWSER ||
    ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser']
        .find((p) => fs.existsSync(p)) || 'MiniBrowser';

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => resolve(port));
    });
  });
}

// One command: resolves to the answer's value, rejects with WebDriver's error.
function request(port, method, route, body) {
  const data = body === undefined ? null : Buffer.from(JSON.stringify(body));
  return new Promise((resolve, reject) => {
    const req = http.request({host: '127.0.0.1', port, method, path: route, headers: data ?
        {'Content-Type': 'application/json', 'Content-Length': data.length} : {}}, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        let msg;
        try {
          msg = JSON.parse(Buffer.concat(chunks).toString('utf8'));
        } catch (e) {
          return reject(new Error(`${method} ${route}: HTTP ${res.statusCode}, no JSON`));
        }
        if (res.statusCode !== 200) {
          const v = msg.value || {};
          return reject(new Error(`${method} ${route}: ${v.error}: ${v.message}`));
        }
        resolve(msg.value);
      });
    });
    req.on('error', reject);
    if (data) req.write(data);
    req.end();
  });
}

// The driver up and answering /status, or an error after 20 s.
async function driverReady(port, exited, log) {
  const end = Date.now() + 20000;
  let gone = false;
  exited.then(() => { gone = true; });
  for (;;) {
    try {
      const s = await request(port, 'GET', '/status');
      if (s.ready) return;
    } catch (e) {
      // not listening yet
    }
    if (gone || Date.now() > end) throw new Error(`WebKitWebDriver did not start:\n${log()}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// WebKitWebDriver, its display and one session; resolves to {send, close}
// where send(method, route, body) runs a command in the session.
async function launch() {
  requireProgram(DRIVER, 'the webkit2gtk-driver package');
  requireProgram(MINIBROWSER, 'the libwebkit2gtk-4.1-0 package');
  const xvfb = await startXvfb();
  const port = await freePort();
  const env = {...process.env, DISPLAY: xvfb.display};
  delete env.WAYLAND_DISPLAY;
  const child = spawn(DRIVER, [`--port=${port}`], {stdio: ['ignore', 'pipe', 'pipe'], env});
  let log = '';
  const keep = (d) => { log = (log + d).slice(-8000); };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const orphan = () => child.kill('SIGKILL');
  process.on('exit', orphan);
  exited.then(() => process.removeListener('exit', orphan));
  let session = null;
  try {
    await driverReady(port, exited, () => log);
    const caps = {'webkitgtk:browserOptions': {binary: MINIBROWSER, args: ['--automation']}};
    const created = await request(port, 'POST', '/session', {capabilities: {alwaysMatch: caps}});
    session = created.sessionId;
    await request(port, 'POST', `/session/${session}/timeouts`, {script: 600000, pageLoad: 60000});
    await request(port, 'POST', `/session/${session}/window/rect`, {width: 800, height: 600});
  } catch (e) {
    child.kill('SIGKILL');
    await exited;
    await xvfb.close();
    throw e;
  }

  const send = (method, route, body) => request(port, method, `/session/${session}${route}`, body);
  async function close() {
    try {
      await Promise.race([request(port, 'DELETE', `/session/${session}`),
                          new Promise((r) => setTimeout(r, 5000))]);
    } catch (e) {
      // already gone
    }
    child.kill('SIGTERM');
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(timer);
    await xvfb.close();
  }
  return {send, close, stderr: () => log};
}

// Runs the expression (arguments[0]) by indirect eval, so statements work
// as in DevTools' Runtime.evaluate (and pages whose Content-Security-Policy
// forbids eval cannot be driven), awaits it and hands back {value} or
// {error} as JSON, with the page's uncaught errors and
// console.error calls since the last command: classic WebDriver has no
// events, so a hook installed by the first command collects them.
const EVALUATE = `const expression = arguments[0], done = arguments[arguments.length - 1];
const w = window;
if (!w.__pellunaErrors) {
  const errors = w.__pellunaErrors = [];
  w.addEventListener('error', (e) => errors.push(String(e.message)));
  w.addEventListener('unhandledrejection', (e) =>
    errors.push('unhandled rejection: ' + String(e.reason && e.reason.message || e.reason)));
  const logError = console.error;
  console.error = (...args) => { errors.push(args.map(String).join(' ')); logError.apply(console, args); };
}
Promise.resolve().then(() => (0, eval)(expression)).then(
  (v) => done(JSON.stringify({value: v === undefined ? null : v, errors: w.__pellunaErrors.splice(0)})),
  (e) => done(JSON.stringify({error: String(e) + (e && e.stack ? '\\n' + e.stack : ''), errors: w.__pellunaErrors.splice(0)})));`;

// The session's window at url. Values cross as JSON.
async function openPage(browser, url) {
  const errors = [];
  await browser.send('POST', '/url', {url});

  // Value of a JavaScript expression in the page (promises awaited).
  async function evaluate(expression) {
    const r = JSON.parse(await browser.send('POST', '/execute/async', {script: EVALUATE, args: [expression]}));
    errors.push(...r.errors);
    if (r.error) throw new Error(`${expression}: ${r.error}`);
    return r.value;
  }

  const waitFor = (expression, ms) => pollFor(evaluate, expression, ms);

  async function screenshot() {
    return Buffer.from(await browser.send('GET', '/screenshot'), 'base64');
  }

  return {evaluate, waitFor, screenshot, errors};
}

module.exports = {launch, openPage};
