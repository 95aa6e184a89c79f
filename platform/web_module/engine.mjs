// The engine: one wasm instance and memory, loaded once and shared by every
// surface on the page. It sits beside its .wasm builds, so that bundlers
// find them through import.meta.url.
import {fail} from './options.mjs';

const WASM_SIMD = new URL('pelluna.wasm', import.meta.url);
const WASM_SCALAR = new URL('pelluna-scalar.wasm', import.meta.url);

// The smallest module that uses a v128 instruction: valid only where wasm SIMD is.
const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
                                   10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);

let enginePromise = null;

export function loadEngine() {
  if (!enginePromise) {
    enginePromise = instantiate().catch((err) => {
      enginePromise = null;  // a later attach tries again
      throw err;
    });
  }
  return enginePromise;
}

async function fetchWasm(url, imports) {
  let response;
  try {
    response = await fetch(url);
  } catch (err) {
    throw fail(`the engine ${url} did not load (${err.message})`);
  }
  if (!response.ok) throw fail(`the engine ${url} did not load (HTTP ${response.status})`);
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
  const {instance} = await fetchWasm(simd ? WASM_SIMD : WASM_SCALAR, imports);
  const ex = instance.exports;
  ex._initialize();
  const rect = ex.malloc(16);  // the dirty rectangle's four int32
  return {ex, simd, rect, bytes: () => new Uint8Array(ex.memory.buffer)};
}
