// SPDX-License-Identifier: MIT
// Writes the inline entry's engine-files.mjs: both wasm builds inside the
// module as base64, and the Worker engine's script as text (run from a
// blob: URL), so that a page needs no file beside its script.
// node make-inline.js SIMD.wasm SCALAR.wasm WORKER.mjs OUT.mjs
'use strict';
const fs = require('fs');

const [simd, scalar, worker, out] = process.argv.slice(2);
const base64 = (file) => fs.readFileSync(file).toString('base64');
const text = `// Made by the build: the engine's two builds inside the module (base64),
// decoded only when the engine loads, and only the one it runs; the Worker
// engine's script, as a blob: URL made when first asked for.
const bytes = (b64) => () => {
  const s = atob(b64), out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; ++i) out[i] = s.charCodeAt(i);
  return out;
};
export const BUILDS = {
  simd: bytes('${base64(simd)}'),
  scalar: bytes('${base64(scalar)}'),
};
const WORKER_TEXT = ${JSON.stringify(fs.readFileSync(worker, 'utf8'))};
let workerUrl = null;
export const WORKER = () => workerUrl ||
    (workerUrl = URL.createObjectURL(new Blob([WORKER_TEXT], {type: 'text/javascript'})));
`;
fs.writeFileSync(out, text);
