// SPDX-License-Identifier: MIT
// The targets: an <img> (the canvas over it), a <canvas> (drawn into) or an
// element with a CSS background (the canvas behind its content). Their
// kind, the box the surface covers, the surface's size in that box, and the
// canvas put and kept in place.
import {fail} from './options.mjs';
import {setStyles} from './styles.mjs';

// A surface's cells at most: the same on every engine and device unless a
// page asks for a resolution on the GPU (gpu.mjs's GPU_MAX_CELLS).
export const MAX_CELLS = 1000000;

// The target of each Ripple attached or attaching: one at a time.
const claims = new WeakMap();

// Claims target for one attach; a token for release(), or a throw naming the cause.
export function claim(target) {
  if (claims.has(target)) {
    throw fail(`the <${target.localName}> target has a ripple already: destroy it, or abort its ` +
               'attach, before attaching another');
  }
  const token = {};
  claims.set(target, token);
  return token;
}

export function release(target, token) {
  if (claims.get(target) === token) claims.delete(target);
}

export function backgroundUrl(el) {
  const m = /url\(\s*(['"]?)(.*?)\1\s*\)/.exec(getComputedStyle(el).backgroundImage || '');
  return m ? m[2] : null;
}

export function classify(target, options) {
  if (!(target instanceof Element)) {
    throw fail('the target must be an <img>, a <canvas> or an element with a CSS ' +
               `background-image, not ${target === null ? 'null' : typeof target}`);
  }
  if (target instanceof HTMLImageElement) return 'img';
  if (target instanceof HTMLCanvasElement) return 'canvas';
  if (options.picture !== undefined || backgroundUrl(target)) return 'background';
  throw fail(`the <${target.localName}> target is no <img> or <canvas> and has no CSS ` +
             'background-image');
}

const px = (style, name) => parseFloat(style.getPropertyValue(name)) || 0;

// The box the surface covers, in viewport CSS pixels, fractions kept: an
// <img>'s or <canvas>'s content box, a background's padding box.
export function surfaceBox(el, kind) {
  const r = el.getBoundingClientRect(), s = getComputedStyle(el);
  let left = r.left + px(s, 'border-left-width'), top = r.top + px(s, 'border-top-width');
  let right = r.right - px(s, 'border-right-width'), bottom = r.bottom - px(s, 'border-bottom-width');
  if (kind !== 'background') {
    left += px(s, 'padding-left');
    top += px(s, 'padding-top');
    right -= px(s, 'padding-right');
    bottom -= px(s, 'padding-bottom');
  }
  return {left, top, width: Math.max(0, right - left), height: Math.max(0, bottom - top)};
}

// Cells per CSS pixel. The default is the device's pixel ratio, divided by
// the smallest whole number that keeps the surface within a million cells,
// so each cell is a whole number of device pixels and pixelated scaling stays crisp.
export function chooseResolution(box, asked, maxCells = MAX_CELLS) {
  const area = Math.max(1, box.width * box.height);
  if (asked !== undefined) {
    return Math.min(asked, Math.sqrt(maxCells / area));
  }
  const dpr = window.devicePixelRatio || 1;
  let k = 1;
  while (area * (dpr / k) * (dpr / k) > MAX_CELLS) ++k;
  return dpr / k;
}

export function cellsOf(box, resolution, maxCells = MAX_CELLS) {
  let cw = Math.max(3, Math.round(box.width * resolution));
  let ch = Math.max(3, Math.round(box.height * resolution));
  while (cw * ch > maxCells) {  // rounding up may pass the bound by a row
    cw = Math.max(3, cw - 1);
    ch = Math.max(3, ch - 1);
  }
  return [cw, ch];
}

// No surface goes in a box that is not in the document or has no size.
export const hasRoom = (el, box) => el.isConnected && box.width > 0 && box.height > 0;

// A canvas target as the page left it: its size attributes and pixels, for
// destroy() to give back. The pixels are copied canvas to canvas, as they
// are, even where another origin's drawing keeps them from being read.
export function keepCanvas(canvas) {
  const kept = {width: canvas.getAttribute('width'), height: canvas.getAttribute('height'), pixels: null};
  if (canvas.width > 0 && canvas.height > 0) {
    kept.pixels = document.createElement('canvas');
    kept.pixels.width = canvas.width;
    kept.pixels.height = canvas.height;
    kept.pixels.getContext('2d').drawImage(canvas, 0, 0);
  }
  return kept;
}

export function giveBackCanvas(canvas, kept) {
  for (const name of ['width', 'height']) {
    if (kept[name] === null) canvas.removeAttribute(name);
    else canvas.setAttribute(name, kept[name]);
  }
  if (!kept.pixels) return;
  const g = canvas.getContext('2d');
  g.save();
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.globalCompositeOperation = 'copy';
  g.globalAlpha = 1;
  g.drawImage(kept.pixels, 0, 0);
  g.restore();
}

// Calls onMove after el's box moves on the page, whatever moved it, at no
// cost between layouts. One IntersectionObserver an axis: its root runs
// from half el's size before its near edge to half into it (and well past
// it on the other axis), so the ratio it sees is a half that any move along
// the axis changes, either way.
export function watchMoves(el, onMove) {
  if (typeof IntersectionObserver === 'undefined') return null;
  let observers = [];
  const stop = () => {
    for (const io of observers) io.disconnect();
    observers = [];
  };
  const moved = () => {
    stop();
    onMove();
    arm();
  };
  // A move between arming and the observers' first look is seen there.
  let armed = null;
  const still = () => {
    const r = el.getBoundingClientRect();
    return r.left === armed.left && r.top === armed.top;
  };
  // The root's edges (viewport pixels) and how much a fifth of a pixel changes the ratio.
  const watch = ([top, right, bottom, left], eps) => {
    const root = document.documentElement;
    const rootMargin = [-top, right - root.clientWidth, bottom - root.clientHeight, -left]
        .map((v) => `${v}px`).join(' ');
    // The ratio as the browser measures it first (clipped by scrollers, its
    // rounding), then a band around it whose every crossing is a move.
    let ratio = null;
    const first = new IntersectionObserver((entries) => {
      if (ratio !== null) return;
      ratio = entries[entries.length - 1].intersectionRatio;
      first.disconnect();
      if (!still()) return moved();
      if (!(ratio > 0)) return;  // clipped away: a ResizeObserver or a frame re-arms it
      let settled = false;
      const band = new IntersectionObserver((later) => {
        const now = later[later.length - 1].intersectionRatio;
        if (settled || Math.abs(now - ratio) >= eps || !still()) moved();
        settled = true;
      }, {rootMargin, threshold: [Math.max(0, ratio - eps), Math.min(1, ratio + eps)]});
      band.observe(el);
      observers.push(band);
    }, {rootMargin, threshold: [0, 1]});
    first.observe(el);
    observers.push(first);
  };
  const arm = () => {
    stop();
    const r = armed = el.getBoundingClientRect();
    if (!el.isConnected || r.width < 1 || r.height < 1) return;  // its ResizeObserver re-arms it
    const w = r.width, h = r.height;
    watch([r.top - h, r.left + w / 2, r.bottom + h, r.left - w / 2], 0.2 / w);
    watch([r.top - h / 2, r.right + w, r.top + h / 2, r.left - w], 0.2 / h);
  };
  arm();
  return {rearm: arm, disconnect: stop};
}

// A canvas whose layout size follows its width and height attributes would
// change with every new surface: its present width (or, where only its
// height follows them, its shape) is pinned in CSS instead.
export function pinCanvasSize(canvas, saved) {
  const before = canvas.getBoundingClientRect();
  const w = canvas.width;
  canvas.width = w + 1;
  const after = canvas.getBoundingClientRect();
  canvas.width = w;
  const s = getComputedStyle(canvas);
  if (after.width !== before.width) {
    setStyles(saved, canvas, {width: s.width, height: s.height});
  } else if (after.height !== before.height) {
    setStyles(saved, canvas, {'aspect-ratio': `${before.width} / ${before.height}`, height: 'auto'});
  }
}

// Puts the surface's canvas on the page: after an <img>, as a background's
// first child; a <canvas> target is its own.
export function mountCanvas(kind, target, canvas, saved) {
  if (kind === 'canvas') return;
  if (kind === 'img') {
    setStyles(saved, canvas, {position: 'absolute', margin: '0', border: '0', padding: '0'});
    target.insertAdjacentElement('afterend', canvas);
    return;
  }
  if (getComputedStyle(target).position === 'static') setStyles(saved, target, {position: 'relative'});
  // Its own stacking context: the canvas paints over the background, under the content.
  setStyles(saved, target, {isolation: 'isolate'});
  setStyles(saved, canvas, {position: 'absolute', left: '0', top: '0', width: '100%', height: '100%',
                            'z-index': '-1', margin: '0', border: '0', padding: '0'});
  target.insertBefore(canvas, target.firstChild);
}

// The overlay canvas over the image's content box, however the page lays it out.
function placeOverlay(img, canvas, saved) {
  const box = surfaceBox(img, 'img');
  setStyles(saved, canvas, {width: `${box.width}px`, height: `${box.height}px`});
  // From its containing block's corner, moved by what it is off the image.
  if (!canvas.style.left) setStyles(saved, canvas, {left: '0px', top: '0px'});
  const at = canvas.getBoundingClientRect();
  if (Math.abs(box.left - at.left) > 0.01 || Math.abs(box.top - at.top) > 0.01) {
    const left = parseFloat(canvas.style.left) + box.left - at.left;
    const top = parseFloat(canvas.style.top) + box.top - at.top;
    setStyles(saved, canvas, {left: `${left}px`, top: `${top}px`});
  }
}

// The canvas where it belongs, and scaled sharp where each cell is a whole
// number of device pixels, smoothed otherwise.
export function placeCanvas(kind, target, canvas, saved, resolution) {
  if (kind === 'img') {
    // An image out of the layout (display: none, removed) takes its overlay with it.
    const shown = hasRoom(target, surfaceBox(target, 'img'));
    setStyles(saved, canvas, {display: shown ? '' : 'none'});
    if (shown) placeOverlay(target, canvas, saved);
  }
  const scale = (window.devicePixelRatio || 1) / resolution;
  const whole = scale > 1.01 && Math.abs(scale - Math.round(scale)) < 0.01;
  setStyles(saved, canvas, {'image-rendering': whole ? 'pixelated' : 'auto'});
}
