// SPDX-License-Identifier: MIT
// The ticks' clock: one animation-frame loop for every running surface,
// each surface ticking on its own 30 ms period; hidden pages, surfaces out
// of view and reduced motion make no ticks.

export const TICK_MS = 30;

// Every surface attached and not destroyed.
export const live = new Set();
let frameRequest = 0;

export function requestFrames() {
  if (frameRequest || typeof requestAnimationFrame === 'undefined') return;
  for (const r of live) {
    if (r._runs()) {
      frameRequest = requestAnimationFrame(onFrame);
      return;
    }
  }
}

function onFrame(now) {
  frameRequest = 0;
  for (const r of live) r._frame(now);
  requestFrames();
}

if (typeof document !== 'undefined') {
  // Back in view, every surface starts its period afresh: no burst of missed ticks.
  // A resting surface counts its periods up to here.
  document.addEventListener('visibilitychange', () => {
    for (const r of live) {
      r._wake();
      r._clock.next = null;
    }
    requestFrames();
  });
}

export const pageHidden = () => typeof document !== 'undefined' && document.hidden;

export function reducedMotion() {
  return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
}

// A surface's period: clock.next is the due time of its next tick, null
// for a period that starts at the next frame.
export const newClock = () => ({next: null});

// The ticks due at an animation frame at time now, at most one behind; a
// longer gap starts the period afresh.
export function ticksDue(clock, now) {
  if (clock.next === null) clock.next = now + TICK_MS;
  let due = 0;
  while (now >= clock.next && due < 2) {
    clock.next += TICK_MS;
    due++;
  }
  if (now >= clock.next) clock.next = now + TICK_MS;
  return due;
}

// Calls onChange(inView) as el enters or leaves the viewport; null where
// the browser cannot tell (the surface counts as in view).
export function watchView(el, onChange) {
  if (typeof IntersectionObserver === 'undefined') return null;
  const io = new IntersectionObserver((entries) => onChange(entries[entries.length - 1].isIntersecting));
  io.observe(el);
  return io;
}
