// SPDX-License-Identifier: MIT
// Where the engine's two builds and the Worker engine's script are: files
// beside this module, named so that bundlers which follow new URL(...,
// import.meta.url) copy them. The inline entry's copy of this module holds
// the builds and the script themselves.
export const BUILDS = {
  simd: new URL('pelluna.wasm', import.meta.url),
  scalar: new URL('pelluna-scalar.wasm', import.meta.url),
};
export const WORKER = new URL('worker.mjs', import.meta.url);
