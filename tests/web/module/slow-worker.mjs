// SPDX-License-Identifier: MIT
// The Worker engine's script, slowed: 60 ms more for every batch of ticks,
// as a phone's core far slower than the page's clock would be.
import '/pkg/worker.mjs';

const handle = self.onmessage;
self.onmessage = (e) => {
  if (e.data.type === 'ticks') {
    const end = performance.now() + 60;
    while (performance.now() < end) { /* a slow core */ }
  }
  handle(e);
};
