// SPDX-License-Identifier: MIT
// Types of pelluna/inline: the same module, with both wasm builds inside it.
export * from '../pelluna.js';
