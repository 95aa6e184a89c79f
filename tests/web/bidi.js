// SPDX-License-Identifier: MIT
// A small WebDriver BiDi client for Debian's firefox-esr, with devtools.js's
// shape (launch, openPage, and a page's evaluate, waitFor, click, errors),
// so that one test body runs in either browser. Firefox runs headless (or,
// with WebGL, on a private Xvfb) with its BiDi server on a loopback port;
// node's WebSocket (node 20: --experimental-websocket) talks to it.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {closeBrowser, pollFor} = require('./devtools');
const {startXvfb, SKIP} = require('./xvfb');

function firefoxPath() {
  const places = process.env.FIREFOX ? [process.env.FIREFOX]
                                     : ['/usr/lib/firefox-esr/firefox-esr', '/usr/bin/firefox-esr', '/usr/bin/firefox'];
  for (const p of places) {
    if (fs.existsSync(p)) return p;
  }
  console.log('SKIP: firefox-esr not found (set FIREFOX)');
  process.exit(SKIP);
}

// Quiet, fixed and offline: no updates, no telemetry, no first-run pages.
const PREFS = {
  'app.update.auto': false, 'browser.shell.checkDefaultBrowser': false,
  'datareporting.policy.dataSubmissionEnabled': false, 'toolkit.telemetry.enabled': false,
  'browser.startup.homepage_override.mstone': 'ignore', 'browser.aboutwelcome.enabled': false,
  'network.captive-portal-service.enabled': false, 'services.settings.server': 'http://127.0.0.1:9/',
  'layout.css.devPixelsPerPx': '1.0',
};

function waitForAddress(child, stderr) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`firefox did not open BiDi:\n${stderr()}`)), 30000);
    child.stderr.on('data', () => {
      const m = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(stderr());
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on('exit', (code) => reject(new Error(`firefox exited (${code}):\n${stderr()}`)));
  });
}

// Headless firefox has no WebGL; on an X display Mesa's llvmpipe gives it
// WebGL2, past its blocklist, and the renderer's full name is reported.
const WEBGL_PREFS = {'webgl.force-enabled': true, 'webgl.sanitize-unmasked-renderer': false};

// The browser with a fresh profile and one BiDi session; resolves to {send,
// on, close}. With {webgl: true} it runs on its own Xvfb, WebGL2 on llvmpipe.
async function launch(options = {}) {
  if (typeof WebSocket === 'undefined') throw new Error('no WebSocket in node: run it with --experimental-websocket');
  const binary = firefoxPath();
  const xvfb = options.webgl ? await startXvfb() : null;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelluna-firefox-'));
  const prefs = {...PREFS, ...(xvfb ? WEBGL_PREFS : {})};
  fs.writeFileSync(path.join(profile, 'user.js'),
                   Object.entries(prefs).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(''));
  const env = xvfb ? {...process.env, DISPLAY: xvfb.display} : process.env;
  const child = spawn(binary, [...(xvfb ? [] : ['--headless']), '--no-remote', '--remote-debugging-port=0',
                               '--width=800', '--height=600', '--profile', profile, 'about:blank'],
                      {stdio: ['ignore', 'ignore', 'pipe'], env});
  if (xvfb) child.on('exit', () => xvfb.close());  // the display lives as long as the browser
  let log = '';
  child.stderr.on('data', (d) => { log = (log + d).slice(-8000); });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const address = await waitForAddress(child, () => log);
  const ws = new WebSocket(`${address}/session`);
  await new Promise((resolve, reject) => {
    ws.onopen = resolve;
    ws.onerror = () => reject(new Error(`no WebSocket to ${address}`));
  });
  let nextId = 1;
  const pending = new Map();
  const listeners = [];
  ws.onmessage = (ev) => {
    const msg = JSON.parse(ev.data);
    if (msg.id && pending.has(msg.id)) {
      const {resolve, reject, method} = pending.get(msg.id);
      pending.delete(msg.id);
      if (msg.type === 'error') reject(new Error(`${method}: ${msg.error}: ${msg.message}`));
      else resolve(msg.result);
    } else if (msg.type === 'event') {
      for (const fn of listeners) fn(msg.method, msg.params);
    }
  };
  exited.then(() => {
    for (const {reject} of pending.values()) reject(new Error(`firefox exited:\n${log}`));
    pending.clear();
  });
  function send(method, params) {
    const id = nextId++;
    return new Promise((resolve, reject) => {
      pending.set(id, {resolve, reject, method});
      ws.send(JSON.stringify({id, method, params: params || {}}));
    });
  }
  await send('session.new', {capabilities: {}});

  const close = () => closeBrowser(() => send('browser.close'), child, exited, profile);
  return {send, on: (fn) => listeners.push(fn), close, stderr: () => log};
}

// The browser's first tab at url. Values cross as JSON.
async function openPage(browser, url) {
  const {contexts} = await browser.send('browsingContext.getTree', {});
  const context = contexts[0].context;
  const errors = [];
  browser.on((method, params) => {
    if (method === 'log.entryAdded' && params.level === 'error') errors.push(params.text);
  });
  await browser.send('session.subscribe', {events: ['log.entryAdded']});
  await browser.send('browsingContext.setViewport', {context, viewport: {width: 800, height: 600}});
  await browser.send('browsingContext.navigate', {context, url, wait: 'complete'});

  // Value of a JavaScript expression in the page (promises awaited).
  async function evaluate(expression) {
    const r = await browser.send('script.evaluate', {
      expression: `(async () => JSON.stringify(await (${expression})))()`,
      target: {context}, awaitPromise: true, resultOwnership: 'none'});
    if (r.type === 'exception') {
      throw new Error(`${expression}: ${r.exceptionDetails.text}`);
    }
    return r.result.type === 'string' ? JSON.parse(r.result.value) : undefined;
  }

  const waitFor = (expression, ms) => pollFor(evaluate, expression, ms);

  // A press and release of button ('left'/'right') at CSS pixel (x, y).
  async function click(x, y, button) {
    const b = button === 'right' ? 2 : 0;
    await browser.send('input.performActions', {context, actions: [{type: 'pointer', id: 'mouse',
      parameters: {pointerType: 'mouse'}, actions: [
        {type: 'pointerMove', x, y, origin: 'viewport'},
        {type: 'pointerDown', button: b}, {type: 'pointerUp', button: b}]}]});
  }

  return {evaluate, waitFor, click, errors};
}

module.exports = {launch, openPage};
