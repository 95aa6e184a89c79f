// SPDX-License-Identifier: MIT
// Pictures: whatever the page gives (a URL, an <img>, an ImageBitmap, an
// ImageData, a canvas) loaded, checked, and drawn to the RGBA pixels of a
// surface's size; each failure an Error naming its cause.
import {fail} from './options.mjs';

const noCors = (what) => fail(`${what} is from another origin and served without CORS ` +
                              '(Access-Control-Allow-Origin), so its pixels cannot be read');
const tooSmall = (width, height) =>
  fail(`the picture is smaller than 3 × 3 pixels (${width} × ${height})`);
// Pictures of this page's origin, or made in it, are read without CORS.
const isLocal = (url) => url.origin === location.origin || /^(data|blob):$/.test(url.protocol);

// Settles as promise does, or rejects with signal's reason once it aborts,
// calling cancel() first.
function abortable(promise, signal, cancel) {
  if (!signal) return promise;
  return new Promise((resolve, reject) => {
    const onAbort = () => {
      if (cancel) cancel();
      reject(signal.reason);
    };
    if (signal.aborted) return onAbort();
    signal.addEventListener('abort', onAbort, {once: true});
    promise.then(resolve, reject).finally(() => signal.removeEventListener('abort', onAbort));
  });
}

function loadImage(url, crossOrigin, signal) {
  const img = new Image();
  const loaded = new Promise((resolve, reject) => {
    if (crossOrigin) img.crossOrigin = 'anonymous';
    img.decoding = 'async';
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('error'));
    img.src = url;
  });
  // An empty src stops the request.
  return abortable(loaded, signal, () => {
    img.onload = img.onerror = null;
    img.removeAttribute('src');
  });
}

// A URL's picture. Another origin's is asked for with CORS; if only a plain
// request loads it, its pixels cannot be read, and the message says so.
async function pictureFromUrl(src, signal) {
  let url;
  try {
    url = new URL(String(src), document.baseURI);
  } catch (err) {
    throw fail(`the picture's address ${src} is not a URL`);
  }
  const local = isLocal(url);
  try {
    return await loadImage(url.href, !local, signal);
  } catch (err) {
    if (signal && signal.aborted) throw err;
    if (local) throw fail(`the picture ${url.href} did not load`);
  }
  const loads = await loadImage(url.href, false, signal).then(() => true, (err) => {
    if (signal && signal.aborted) throw err;
    return false;
  });
  if (loads) throw noCors(`the picture ${url.href}`);
  throw fail(`the picture ${url.href} did not load`);
}

async function pictureFromImg(img, signal) {
  if (!img.complete) {
    await abortable(new Promise((resolve) => {
      img.addEventListener('load', resolve, {once: true});
      img.addEventListener('error', resolve, {once: true});
    }), signal);
  }
  if (!img.naturalWidth || !img.naturalHeight) {
    throw fail(`the picture ${img.currentSrc || img.src || '(no src)'} did not load`);
  }
  // Another origin's image loaded without CORS taints any canvas it is
  // drawn on; asked for again with CORS, it can be read if its server allows.
  const url = new URL(img.currentSrc || img.src, document.baseURI);
  if (img.crossOrigin === null && !isLocal(url)) return pictureFromUrl(url.href, signal);
  return img;
}

// The picture as something drawImage takes, with its own size. Once signal
// aborts, its load stops and the promise rejects with the signal's reason.
export async function resolvePicture(src, signal) {
  let source = src;
  if (typeof src === 'string' || src instanceof URL) {
    source = await pictureFromUrl(src, signal);
  } else if (src instanceof HTMLImageElement) {
    source = await pictureFromImg(src, signal);
  } else if (!(src instanceof ImageData || src instanceof HTMLCanvasElement ||
               (typeof ImageBitmap !== 'undefined' && src instanceof ImageBitmap))) {
    throw fail('the picture must be a URL, an HTMLImageElement, an ImageBitmap or an ImageData');
  }
  if (signal && signal.aborted) throw signal.reason;
  const width = source.naturalWidth || source.width, height = source.naturalHeight || source.height;
  if (!(width >= 3 && height >= 3)) throw tooSmall(width, height);
  return {source, width, height};
}

// Where the picture's pixels land in a cw x ch surface: the whole of it
// stretched, or cut to cover it (fit 'cover') keeping its proportions.
function sourceRect(pic, cw, ch, fit) {
  if (fit !== 'cover') return [0, 0, pic.width, pic.height];
  const scale = Math.max(cw / pic.width, ch / pic.height);
  const sw = Math.min(pic.width, cw / scale), sh = Math.min(pic.height, ch / scale);
  return [(pic.width - sw) / 2, (pic.height - sh) / 2, sw, sh];
}

function sizedCanvas(width, height) {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

// drawImage takes no ImageData: it goes on a canvas of its own first.
function drawable(source) {
  if (!(source instanceof ImageData)) return source;
  const canvas = sizedCanvas(source.width, source.height);
  canvas.getContext('2d').putImageData(source, 0, 0);
  return canvas;
}

// cw x ch RGBA pixels of the picture. An ImageData of that very size is
// taken as it is, so its pixels reach the engine unscaled.
export function rasterise(pic, cw, ch, fit) {
  const {source} = pic;
  if (source instanceof ImageData && source.width === cw && source.height === ch) {
    return source.data;
  }
  const ctx = sizedCanvas(cw, ch).getContext('2d', {willReadFrequently: true});
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  const [sx, sy, sw, sh] = sourceRect(pic, cw, ch, fit);
  ctx.drawImage(drawable(source), sx, sy, sw, sh, 0, 0, cw, ch);
  try {
    return ctx.getImageData(0, 0, cw, ch).data;
  } catch (err) {
    throw noCors('the picture');
  }
}

// What a canvas shows now, kept: the surface's canvas is cleared when sized.
export function canvasPixels(canvas) {
  if (canvas.width < 3 || canvas.height < 3) throw tooSmall(canvas.width, canvas.height);
  try {
    return canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  } catch (err) {
    throw fail('the <canvas> shows a picture from another origin served without CORS, ' +
               'so its pixels cannot be read');
  }
}
