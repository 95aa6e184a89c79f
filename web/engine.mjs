// SPDX-License-Identifier: MIT
// The engine: one wasm instance and memory, loaded once and shared by every
// surface on the page, from the build engine-files.mjs names (a file, or
// the bytes themselves in the inline entry) unless the page configured
// another address.
import {BUILDS, WORKER} from './engine-files.mjs';
import {fail} from './options.mjs';

// The smallest module that uses a v128 instruction: valid only where wasm SIMD is.
const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
                                   10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);

let enginePromise = null;
const where = {simdUrl: null, scalarUrl: null, workerUrl: null};  // the page's own addresses, if any

// The page's addresses of the two builds, before the engine first loads.
export function configureEngine(settings) {
  if (settings === null || typeof settings !== 'object') {
    throw new TypeError('pelluna: configure() takes an object such as {simdUrl, scalarUrl, workerUrl}');
  }
  const urls = {};
  for (const [key, value] of Object.entries(settings)) {
    if (!Object.prototype.hasOwnProperty.call(where, key)) {
      throw new TypeError(`pelluna: configure(): ${key} is none of ${Object.keys(where).join(', ')}`);
    }
    if (typeof value !== 'string' && !(value instanceof URL)) {
      throw new TypeError(`pelluna: configure(): ${key} takes a string or a URL, not ${typeof value}`);
    }
    try {
      urls[key] = new URL(value, document.baseURI);
    } catch (err) {
      throw new TypeError(`pelluna: configure(): ${key} ${value} is no URL`);
    }
  }
  if (enginePromise) throw fail('configure() comes before the engine first loads (the first attach)');
  Object.assign(where, urls);
}

export function loadEngine() {
  if (!enginePromise) {
    enginePromise = instantiate().catch((err) => {
      enginePromise = null;  // a later attach tries again
      throw err;
    });
  }
  return enginePromise;
}

// A build from a URL, or from its bytes (a function that gives them). A
// page's Content-Security-Policy without 'wasm-unsafe-eval' refuses either.
async function instantiateBuild(build, imports) {
  try {
    return await (typeof build === 'function' ? WebAssembly.instantiate(build(), imports) :
      fetchWasm(build, imports));
  } catch (err) {
    if (!(err instanceof WebAssembly.CompileError)) throw err;
    throw fail(`the engine ${typeof build === 'function' ? '(inline)' : build} did not compile (${err.message})`);
  }
}

async function fetchWasm(url, imports) {
  let response;
  try {
    response = await fetch(url);
  } catch (err) {
    throw fail(`the engine ${url} did not load (${err.message})`);
  }
  if (!response.ok) throw fail(`the engine ${url} did not load (HTTP ${response.status})`);
  // A server's page for a missing file (a dev server's fallback) is no engine.
  if ((response.headers.get('Content-Type') || '').startsWith('text/html')) {
    throw fail(`the engine ${url} did not load (the server sent an HTML page)`);
  }
  // Servers that do not send application/wasm still get the engine, compiled from bytes.
  const streaming = WebAssembly.instantiateStreaming &&
      (response.headers.get('Content-Type') || '').startsWith('application/wasm');
  if (streaming) return WebAssembly.instantiateStreaming(response, imports);
  return WebAssembly.instantiate(await response.arrayBuffer(), imports);
}

async function instantiate() {
  const simd = WebAssembly.validate(SIMD_PROBE);
  const imports = {
    env: {emscripten_notify_memory_growth() {}},
    wasi_snapshot_preview1: {
      proc_exit(code) {
        throw fail(`the engine stopped (exit code ${code})`);
      },
    },
  };
  const build = simd ? where.simdUrl || BUILDS.simd : where.scalarUrl || BUILDS.scalar;
  const {instance, module} = await instantiateBuild(build, imports);
  const ex = instance.exports;
  ex._initialize();
  const rect = ex.malloc(16);  // the dirty rectangle's four int32
  // module: the compiled build, which the Worker engine instantiates again.
  return {ex, simd, rect, module, bytes: () => new Uint8Array(ex.memory.buffer)};
}

// The Worker engine's script: the page's address, or the package's file
// (a blob: URL made from the script itself in the inline entry).
export function workerScript() {
  if (where.workerUrl) return where.workerUrl;
  return typeof WORKER === 'function' ? WORKER() : WORKER;
}
