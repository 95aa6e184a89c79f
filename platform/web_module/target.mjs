// The targets: an <img> (the canvas over it), a <canvas> (drawn into) or an
// element with a CSS background (the canvas behind its content). Their
// kind, the box the surface covers, the surface's size in that box, and the
// canvas put and kept in place.
import {fail} from './options.mjs';
import {setStyles} from './styles.mjs';

const MAX_CELLS = 1000000;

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
export function chooseResolution(box, asked) {
  const area = Math.max(1, box.width * box.height);
  if (asked !== undefined) {
    if (!(asked > 0 && Number.isFinite(asked))) throw fail(`resolution ${asked} is not above 0`);
    return Math.min(asked, Math.sqrt(MAX_CELLS / area));
  }
  const dpr = window.devicePixelRatio || 1;
  let k = 1;
  while (area * (dpr / k) * (dpr / k) > MAX_CELLS) ++k;
  return dpr / k;
}

export function cellsOf(box, resolution) {
  let cw = Math.max(3, Math.round(box.width * resolution));
  let ch = Math.max(3, Math.round(box.height * resolution));
  while (cw * ch > MAX_CELLS) {  // rounding up may pass the bound by a row
    cw = Math.max(3, cw - 1);
    ch = Math.max(3, ch - 1);
  }
  return [cw, ch];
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
  if (kind === 'img') placeOverlay(target, canvas, saved);
  const scale = (window.devicePixelRatio || 1) / resolution;
  const whole = scale > 1.01 && Math.abs(scale - Math.round(scale)) < 0.01;
  setStyles(saved, canvas, {'image-rendering': whole ? 'pixelated' : 'auto'});
}
