// SPDX-License-Identifier: MIT
// Types of pelluna/inline/element: the element on the inline entry's engine.
export * from '../pelluna-element.js';
