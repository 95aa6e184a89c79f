// SPDX-License-Identifier: MIT
// How a page loads the module: each entry point under the strictest
// Content-Security-Policy it works with (served as a header), each of them
// refused under a policy that lacks what it needs, Ripple.configure's
// addresses and its errors, and the same for the Worker engine. A page that
// loads must ripple with frames equal to pelluna-render's. node module_loading_test.js --package DIR
// --render pelluna-render --work DIR
'use strict';
const fs = require('fs');
const path = require('path');
const {launch, openPage} = require('./devtools');
const {options, checker, run} = require('./pelluna_page');
const {serveFolders, renderedFrame, checkRipples} = require('./ripple_check');

// The policies the npm README gives, and one without wasm. The file entry's
// Worker is a script of its own origin, which script-src 'self' allows; the
// inline entry's comes from a blob: URL.
const POLICIES = {
  main: "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; img-src 'self'",
  inline: "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; img-src 'self'",
  inlineWorker: "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; worker-src blob:; img-src 'self'",
  nowasm: "default-src 'none'; script-src 'self'; connect-src 'self'; img-src 'self'",
};
const MAIN = 'entry=/pkg/pelluna.mjs', INLINE = 'entry=/pkg/inline/pelluna.mjs';
const ELSEWHERE = 'simd=/elsewhere/a.wasm&scalar=/elsewhere/b.wasm';
const WORKER = 'engine=worker';

// [what, query, policy, the .wasm files it fetches, or the failure's words].
const CASES = [
  ['pelluna under its policy', MAIN, 'main', {wasm: 'pelluna.wasm'}],
  ['pelluna/inline under its policy (no connect-src)', INLINE, 'inline', {wasm: ''}],
  ['pelluna without wasm-unsafe-eval', MAIN, 'nowasm', {failure: 'pelluna.wasm did not compile'}],
  ['pelluna/inline without wasm-unsafe-eval', INLINE, 'nowasm', {failure: '(inline) did not compile'}],
  ['pelluna without connect-src', MAIN, 'inline', {failure: 'pelluna.wasm did not load'}],
  ['configured addresses', `${MAIN}&${ELSEWHERE}`, 'main', {wasm: 'a.wasm'}],
  ['the element under its policy', 'element=/pkg/pelluna-element.mjs', 'main', {element: true}],
  ['the inline element under its policy', 'element=/pkg/inline/pelluna-element.mjs', 'inline', {element: true}],
  ['configured to a missing file', `${MAIN}&simd=/elsewhere/none.wasm&scalar=/elsewhere/none.wasm`, 'main',
   {failure: 'none.wasm did not load (HTTP 404)'}],
  ['pelluna, the Worker engine, under its policy', `${MAIN}&${WORKER}`, 'main',
   {wasm: 'pelluna.wasm', engine: 'worker'}],
  ['pelluna/inline, the Worker engine, with worker-src blob:', `${INLINE}&${WORKER}`, 'inlineWorker',
   {wasm: '', engine: 'worker'}],
  ['pelluna/inline, the Worker engine, without worker-src', `${INLINE}&${WORKER}`, 'inline',
   {failure: 'the Worker engine did not start'}],
  ['the Worker engine, its script configured', `${MAIN}&${WORKER}&worker=/elsewhere/w.mjs`, 'main',
   {wasm: 'pelluna.wasm', engine: 'worker'}],
  ['the Worker engine, configured to a missing script', `${MAIN}&${WORKER}&worker=/elsewhere/none.mjs`, 'main',
   {failure: 'the Worker engine did not start'}],
];

// Ripple.configure's refusals on a page whose engine has loaded: [call, error name, words].
const CONFIGURE = [
  ['null', 'TypeError', 'takes an object'],
  ["{wasmUrl: '/w.wasm'}", 'TypeError', 'wasmUrl is none of simdUrl, scalarUrl, workerUrl'],
  ["{workerUrl: '/w.mjs'}", 'Error', 'configure() comes before the engine first loads'],
  ['{simdUrl: 5}', 'TypeError', 'simdUrl takes a string or a URL'],
  ["{scalarUrl: 'http://['}", 'TypeError', 'scalarUrl http://[ is no URL'],
  ["{simdUrl: '/x.wasm'}", 'Error', 'configure() comes before the engine first loads'],
];

// The element's box, its image's and its canvas's, and the drops a click makes.
const ELEMENT_BOXES = `(() => {
  const el = pageElement, img = el.shadowRoot.querySelector('img');
  const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round).join(); };
  window.elementDrops = 0;
  pageRipple.addEventListener('drop', () => elementDrops++);
  return [box(el), box(img), box(pageRipple.canvas)];
})()`;

// The element keeps its own style under the policy: its box holds its
// image, the ripple lies over it, and a click on it drops.
async function checkElement(c, page, what) {
  await page.waitFor('window.pageDone', 20000);
  const ok = await page.evaluate('!!window.pageRipple');
  if (!c.check(ok, `${what}: the element is ready`)) return;
  const [el, img, canvas] = await page.evaluate(ELEMENT_BOXES);
  const [left, top] = el.split(',').map(Number);
  await page.click(left + 50, top + 40, 'left');
  const drops = await page.evaluate('elementDrops');
  c.check(el === img && img === canvas && el.endsWith(',192,128') && drops === 1,
          `${what}: element ${el}, image ${img}, canvas ${canvas}; a click made ${drops} drop(s)`);
}

const LOADED = (ext) => `performance.getEntriesByType('resource').map((e) => e.name)
    .filter((n) => n.endsWith('${ext}')).map((n) => n.split('/').pop()).join()`;
const WASM_LOADED = LOADED('.wasm');

async function main() {
  const opts = options(process.argv.slice(2), ['package', 'render', 'work']);
  const c = checker(path.join(opts.work, 'artifacts'));
  fs.mkdirSync(path.join(opts.work, 'elsewhere'), {recursive: true});
  fs.copyFileSync(path.join(opts.package, 'pelluna.wasm'), path.join(opts.work, 'elsewhere', 'a.wasm'));
  fs.copyFileSync(path.join(opts.package, 'pelluna-scalar.wasm'), path.join(opts.work, 'elsewhere', 'b.wasm'));
  fs.copyFileSync(path.join(opts.package, 'worker.mjs'), path.join(opts.work, 'elsewhere', 'w.mjs'));
  const want = renderedFrame(opts.render, opts.work);
  const server = await serveFolders({'/pkg/': opts.package, '/loading/': path.join(__dirname, 'loading'),
                                     '/elsewhere/': path.join(opts.work, 'elsewhere'), '/work/': opts.work},
                                    (url) => ({'Content-Security-Policy': POLICIES[url.searchParams.get('policy')]}));
  const browser = await launch();
  try {
    for (const [what, query, policy, expect] of CASES) {
      const page = await openPage(browser, `${server.url}/loading/?${query}&policy=${policy}`);
      if (expect.failure) {
        await page.waitFor('window.pageDone', 20000);
        const failure = await page.evaluate('window.pageFailure || ""');
        c.check(failure.includes(expect.failure), `${what}: attach is refused (${failure})`);
        continue;
      }
      if (expect.element) {
        await checkElement(c, page, what);
        c.check(page.errors.length === 0, `${what}: no script errors (${page.errors.join('; ')})`);
        continue;
      }
      await checkRipples(c, page, what, want);
      const loaded = await page.evaluate(WASM_LOADED);
      c.check(loaded === expect.wasm, `${what}: fetches ${loaded || 'no .wasm'}`);
      if (expect.engine) {
        // (The Worker's script is not among the page's resources; the case of a
        // missing one shows that the configured address is the one taken.)
        const engine = await page.evaluate('pageRipple.engine');
        const workers = await page.evaluate('Ripple.stats().then((s) => s.workers)');
        c.check(engine === expect.engine && workers === 1, `${what}: runs on the ${engine} engine, ${workers} Worker`);
      }
      c.check(page.errors.length === 0, `${what}: no script errors (${page.errors.join('; ')})`);
      if (query !== MAIN) continue;
      for (const [call, name, words] of CONFIGURE) {
        const got = await page.evaluate(`(() => { try { Ripple.configure(${call}); return 'accepted'; }
            catch (e) { return e.constructor.name + ': ' + e.message; } })()`);
        c.check(got.startsWith(name + ':') && got.includes(words), `configure(${call}): ${got}`);
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
  return c.failures;
}

run(main);
