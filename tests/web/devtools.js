// SPDX-License-Identifier: MIT
// A small DevTools protocol client: starts Debian's chromium headless with
// the protocol on a pipe (no port, no WebSocket), opens one page and sends
// it commands. Only node's standard library is used.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// Debian's /usr/bin/chromium is a shell wrapper that does not pass the
// protocol pipe's descriptors on, so the browser itself is started.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const p of ['/usr/lib/chromium/chromium', '/usr/bin/chromium']) {
    if (fs.existsSync(p)) return p;
  }
  throw new Error('chromium not found (set CHROMIUM)');
}

// The browser with a fresh profile; resolves to {send, on, close}. With
// {webgl: true} WebGL2 runs on SwiftShader, the software GPU, instead of
// being switched off.
async function launch(options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelluna-chromium-'));
  const gpu = options.webgl ? ['--use-angle=swiftshader', '--enable-unsafe-swiftshader']
                            : ['--disable-gpu', '--disable-webgl'];
  const args = [
    '--headless', ...gpu, '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run',
    '--no-default-browser-check', '--disable-extensions', '--mute-audio',
    // Containers often have a small /dev/shm; the exact colours of the
    // screenshots want sRGB whatever the display says.
    '--disable-dev-shm-usage', '--force-color-profile=srgb', '--window-size=800,600',
    `--user-data-dir=${profile}`,
    '--remote-debugging-pipe', 'about:blank',
  ];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const child = spawn(chromiumPath(), args, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
  let stderr = '';
  child.stdio[2].on('data', (d) => { stderr = (stderr + d).slice(-4000); });
  const toBrowser = child.stdio[3];
  const fromBrowser = child.stdio[4];

  let nextId = 1;
  const pending = new Map();
  const listeners = [];
  let buffered = '';
  fromBrowser.on('data', (chunk) => {
    buffered += chunk.toString('utf8');
    let end;
    while ((end = buffered.indexOf('\0')) >= 0) {
      const msg = JSON.parse(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
      if (msg.id && pending.has(msg.id)) {
        const {resolve, reject, method} = pending.get(msg.id);
        pending.delete(msg.id);
        if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
        else resolve(msg.result);
      } else if (msg.method) {
        for (const fn of listeners) fn(msg.method, msg.params, msg.sessionId);
      }
    }
  });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  exited.then(() => {
    for (const {reject} of pending.values()) reject(new Error(`chromium exited:\n${stderr}`));
    pending.clear();
  });

  function send(method, params, sessionId) {
    const id = nextId++;
    const msg = {id, method, params: params || {}};
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      pending.set(id, {resolve, reject, method});
      toBrowser.write(JSON.stringify(msg) + '\0');
    });
  }

  const close = () => closeBrowser(() => send('Browser.close'), child, exited, profile);
  return {send, on: (fn) => listeners.push(fn), close, stderr: () => stderr};
}

// Asks the browser to close (closing()), kills it if it has not within
// seconds, and removes its profile. What the two drivers share.
async function closeBrowser(closing, child, exited, profile) {
  try {
    await Promise.race([closing(), new Promise((r) => setTimeout(r, 3000))]);
  } catch (e) {
    // already gone
  }
  const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
  await exited;
  clearTimeout(timer);
  fs.rmSync(profile, {recursive: true, force: true});
}

// Polls evaluate(expression) until it is truthy; throws after ms.
async function pollFor(evaluate, expression, ms) {
  const end = Date.now() + (ms || 10000);
  for (;;) {
    const v = await evaluate(expression);
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${expression}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// A new page at url in a browser from launch(). Methods mirror the protocol.
async function openPage(browser, url) {
  const {targetId} = await browser.send('Target.createTarget', {url: 'about:blank'});
  const {sessionId} = await browser.send('Target.attachToTarget', {targetId, flatten: true});
  const send = (method, params) => browser.send(method, params, sessionId);
  const errors = [];
  browser.on((method, params, sid) => {
    if (sid !== sessionId) return;
    if (method === 'Runtime.exceptionThrown') errors.push(params.exceptionDetails.text +
        ' ' + JSON.stringify(params.exceptionDetails.exception || {}));
    if (method === 'Runtime.consoleAPICalled' && params.type === 'error')
      errors.push(params.args.map((a) => a.value).join(' '));
  });
  await send('Runtime.enable');
  await send('Page.enable');
  await send('Page.navigate', {url});

  // Value of a JavaScript expression in the page (promises awaited).
  async function evaluate(expression) {
    const r = await send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (r.exceptionDetails) {
      throw new Error(`${expression}: ${r.exceptionDetails.text} ` +
                      JSON.stringify(r.exceptionDetails.exception || {}));
    }
    return r.result.value;
  }

  // Polls expression until it is truthy; throws after ms.
  const waitFor = (expression, ms) => pollFor(evaluate, expression, ms);

  // A press and release of button ('left'/'right') at CSS pixel (x, y).
  async function click(x, y, button) {
    for (const type of ['mousePressed', 'mouseReleased']) {
      await send('Input.dispatchMouseEvent', {type, x, y, button, buttons: 0, clickCount: 1});
    }
  }

  async function key(code, key) {
    for (const type of ['keyDown', 'keyUp']) {
      await send('Input.dispatchKeyEvent',
                 {type, key, code: key, windowsVirtualKeyCode: code, nativeVirtualKeyCode: code});
    }
  }

  // A tap with one or more fingers at CSS pixels points [[x, y], ...].
  async function tap(points) {
    const touchPoints = points.map(([x, y], id) => ({x, y, id}));
    await send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints});
    await send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  }

  // One finger put down at from, moved to to and lifted (CSS pixels).
  async function swipe(from, to) {
    await send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: from[0], y: from[1]}]});
    await send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x: to[0], y: to[1]}]});
    await send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  }

  async function screenshot() {
    const {data} = await send('Page.captureScreenshot', {format: 'png'});
    return Buffer.from(data, 'base64');
  }

  return {send, evaluate, waitFor, click, key, tap, swipe, screenshot, errors};
}

module.exports = {launch, openPage, closeBrowser, pollFor};
