// Pelluna on a web page: water ripples over an <img>, into a <canvas> or
// behind an element's CSS background, drawn on a 2D canvas from an integer
// wave engine in WebAssembly. One engine instance and one wasm memory serve
// every surface on the page; each surface's frame is an ImageData over that
// memory, put on its canvas without a copy in JavaScript.

const WASM_SIMD = new URL('pelluna.wasm', import.meta.url);
const WASM_SCALAR = new URL('pelluna-scalar.wasm', import.meta.url);

const TICK_MS = 30;
const MAX_CELLS = 1000000;
const MODES = {off: 0, rain: 1, mover: 2, storm: 3};
const NEXT_MODE = {rain: 'storm', storm: 'mover', mover: 'off', off: 'rain'};
const KERNELS = ['normal', 'wide'];
const RANDOM_START = 1;  // a fresh generator, as pelluna-render's
const TAP_MS = 500;      // a touch that lasts longer, or moves farther, is no tap
const TAP_MOVE = 10;

// The smallest module that uses a v128 instruction: valid only where wasm SIMD is.
const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
                                   10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);

const fail = (message) => new Error(`pelluna: ${message}`);

// ---- The engine: loaded once, shared by every surface.

let enginePromise = null;

function loadEngine() {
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

// ---- Pictures: from whatever the page gives to RGBA pixels of the surface's size.

function loadImage(url, crossOrigin) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    if (crossOrigin) img.crossOrigin = 'anonymous';
    img.decoding = 'async';
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('error'));
    img.src = url;
  });
}

// A URL's picture. Another origin's is asked for with CORS; if only a plain
// request loads it, its pixels cannot be read, and the message says so.
async function pictureFromUrl(src) {
  let url;
  try {
    url = new URL(String(src), document.baseURI);
  } catch (err) {
    throw fail(`the picture's address ${src} is not a URL`);
  }
  const local = url.origin === location.origin || url.protocol === 'data:' || url.protocol === 'blob:';
  try {
    return await loadImage(url.href, !local);
  } catch (err) {
    if (local) throw fail(`the picture ${url.href} did not load`);
  }
  const loads = await loadImage(url.href, false).then(() => true, () => false);
  if (loads) {
    throw fail(`the picture ${url.href} is from another origin and served without CORS ` +
               '(Access-Control-Allow-Origin), so its pixels cannot be read');
  }
  throw fail(`the picture ${url.href} did not load`);
}

async function pictureFromImg(img) {
  if (!img.complete) {
    await new Promise((resolve) => {
      img.addEventListener('load', resolve, {once: true});
      img.addEventListener('error', resolve, {once: true});
    });
  }
  if (!img.naturalWidth || !img.naturalHeight) {
    throw fail(`the picture ${img.currentSrc || img.src || '(no src)'} did not load`);
  }
  return img;
}

// The picture as something drawImage takes, with its own size.
async function resolvePicture(src) {
  let source = src;
  if (typeof src === 'string' || src instanceof URL) {
    source = await pictureFromUrl(src);
  } else if (src instanceof HTMLImageElement) {
    source = await pictureFromImg(src);
    // Another origin's image loaded without CORS taints any canvas it is
    // drawn on; asked for again with CORS, it can be read if its server allows.
    const url = new URL(source.currentSrc || source.src, document.baseURI);
    if (source.crossOrigin === null && url.origin !== location.origin && !/^(data|blob):$/.test(url.protocol)) {
      source = await pictureFromUrl(url.href);
    }
  } else if (!(src instanceof ImageData || src instanceof HTMLCanvasElement ||
               (typeof ImageBitmap !== 'undefined' && src instanceof ImageBitmap))) {
    throw fail('the picture must be a URL, an HTMLImageElement, an ImageBitmap or an ImageData');
  }
  const width = source.naturalWidth || source.width, height = source.naturalHeight || source.height;
  if (!(width >= 3 && height >= 3)) {
    throw fail(`the picture is smaller than 3 × 3 pixels (${width} × ${height})`);
  }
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

// cw x ch RGBA pixels of the picture. An ImageData of that very size is
// taken as it is, so its pixels reach the engine unscaled.
function rasterise(pic, cw, ch, fit) {
  const {source} = pic;
  if (source instanceof ImageData && source.width === cw && source.height === ch) {
    return source.data;
  }
  const canvas = document.createElement('canvas');
  canvas.width = cw;
  canvas.height = ch;
  const ctx = canvas.getContext('2d', {willReadFrequently: true});
  let drawable = source;
  if (source instanceof ImageData) {
    drawable = document.createElement('canvas');
    drawable.width = source.width;
    drawable.height = source.height;
    drawable.getContext('2d').putImageData(source, 0, 0);
  }
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  const [sx, sy, sw, sh] = sourceRect(pic, cw, ch, fit);
  ctx.drawImage(drawable, sx, sy, sw, sh, 0, 0, cw, ch);
  try {
    return ctx.getImageData(0, 0, cw, ch).data;
  } catch (err) {
    throw fail('the picture is from another origin and served without CORS ' +
               '(Access-Control-Allow-Origin), so its pixels cannot be read');
  }
}

// What a canvas shows now, kept: the surface's canvas is cleared when sized.
function canvasPixels(canvas) {
  if (canvas.width < 3 || canvas.height < 3) {
    throw fail(`the picture is smaller than 3 × 3 pixels (${canvas.width} × ${canvas.height})`);
  }
  try {
    return canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  } catch (err) {
    throw fail('the <canvas> shows a picture from another origin served without CORS, ' +
               'so its pixels cannot be read');
  }
}

// ---- Targets: what kind, the box the surface covers, the element input comes to.

function backgroundUrl(el) {
  const m = /url\(\s*(['"]?)(.*?)\1\s*\)/.exec(getComputedStyle(el).backgroundImage || '');
  return m ? m[2] : null;
}

function classify(target, options) {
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
function surfaceBox(el, kind) {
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
function chooseResolution(box, asked) {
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

function cellsOf(box, resolution) {
  let cw = Math.max(3, Math.round(box.width * resolution));
  let ch = Math.max(3, Math.round(box.height * resolution));
  while (cw * ch > MAX_CELLS) {  // rounding up may pass the bound by a row
    cw = Math.max(3, cw - 1);
    ch = Math.max(3, ch - 1);
  }
  return [cw, ch];
}

// Inline styles the library sets, remembered so destroy() puts them back.
function setStyles(saved, el, styles) {
  for (const [name, value] of Object.entries(styles)) {
    if (!saved.some((s) => s.el === el && s.name === name)) {
      saved.push({el, name, value: el.style.getPropertyValue(name),
                  priority: el.style.getPropertyPriority(name)});
    }
    // Setting a style, even to its value, may cost the page a new layout.
    if (el.style.getPropertyValue(name) !== value) el.style.setProperty(name, value);
  }
}

function restoreStyles(saved) {
  for (const {el, name, value, priority} of saved.reverse()) {
    if (value) el.style.setProperty(name, value, priority);
    else el.style.removeProperty(name);
  }
  saved.length = 0;
}

// A canvas whose layout size follows its width and height attributes would
// change with every new surface: its present width (or, where only its
// height follows them, its shape) is pinned in CSS instead.
function pinCanvasSize(canvas, saved) {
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

// ---- The tick scheduler: one animation-frame loop for every running surface.

const live = new Set();
let frameRequest = 0;

function requestFrames() {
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
  document.addEventListener('visibilitychange', () => {
    for (const r of live) r._next = null;
    requestFrames();
  });
}

// Links, buttons and fields in a rippling background keep their own
// clicks, taps and focus: a press on them is no drop.
const CONTROLS = 'a[href], button, input, select, textarea, label, summary, [contenteditable], [tabindex]';

function onControl(ev) {
  const control = ev.target instanceof Element ? ev.target.closest(CONTROLS) : null;
  return control !== null && control !== ev.currentTarget && ev.currentTarget.contains(control);
}

function reducedMotion() {
  return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
}

function checkMode(mode) {
  if (!Object.prototype.hasOwnProperty.call(MODES, mode)) {
    throw fail(`mode ${JSON.stringify(mode)} is none of ${Object.keys(MODES).join(', ')}`);
  }
  return mode;
}

function checkKernel(kernel) {
  if (!KERNELS.includes(kernel)) {
    throw fail(`kernel ${JSON.stringify(kernel)} is none of ${KERNELS.join(', ')}`);
  }
  return kernel;
}

// ---- Ripple

export class Ripple extends EventTarget {
  // Attaches a ripple surface to target; resolves to the Ripple once its
  // first frame shows. Rejects with an Error naming the cause, leaving the
  // DOM as it was.
  static async attach(target, options) {
    options = options || {};
    const kind = classify(target, options);
    const mode = checkMode(options.mode === undefined ? 'rain' : options.mode);
    const kernel = checkKernel(options.kernel === undefined ? 'normal' : options.kernel);
    if (kind === 'canvas' && target.getContext('2d') === null) {
      throw fail('the <canvas> target already has a context other than 2d');
    }
    const engine = await loadEngine();
    const picture = await resolvePicture(Ripple._defaultPicture(target, kind, options));
    const r = new Ripple(engine, target, kind, options, mode, kernel);
    try {
      r._build(picture);
    } catch (err) {
      r._teardown();
      throw err;
    }
    return r;
  }

  // The wasm engine's figures: heap bytes in use, memory size, live surfaces.
  static async stats() {
    const engine = await loadEngine();
    return {heapBytes: engine.ex.pelluna_heap_used(), memoryBytes: engine.ex.memory.buffer.byteLength,
            surfaces: live.size, simd: engine.simd};
  }

  static _defaultPicture(target, kind, options) {
    if (options.picture !== undefined) return options.picture;
    if (kind === 'img') return target;
    if (kind === 'canvas') return canvasPixels(target);  // what the canvas shows now
    return backgroundUrl(target);
  }

  constructor(engine, target, kind, options, mode, kernel) {
    super();
    this._engine = engine;
    this._target = target;
    this._kind = kind;
    this._mode = mode;
    this._wide = kernel === 'wide';
    this._interactive = options.interactive === undefined ? true : !!options.interactive;
    this._dropSize = options.dropSize === undefined ? 10 : options.dropSize | 0;
    this._dropStrength = options.dropStrength === undefined ? 500 : options.dropStrength | 0;
    this._askedResolution = options.resolution;
    this._paused = !!options.paused || reducedMotion();
    this._fit = kind === 'background' && getComputedStyle(target).backgroundSize === 'cover' ?
        'cover' : 'fill';
    this._surface = 0;
    this._random = RANDOM_START;
    this._saved = [];      // inline styles to restore
    this._listeners = [];  // [element, type, handler, options]
    this._observers = [];
    this._next = null;     // due time of the next tick, null: a period from the next frame
    this._inView = typeof IntersectionObserver === 'undefined';
    this._ticks = 0;
    this._gesture = null;
    this._destroyed = false;
    this._canvas = kind === 'canvas' ? target : document.createElement('canvas');
    this._context = null;
    this._image = null;
  }

  get width() { return this._width; }
  get height() { return this._height; }
  get mode() { return this._mode; }
  get paused() { return this._paused; }
  get canvas() { return this._canvas; }
  // Ticks run since attach (every surface counts them, hidden or not).
  get ticks() { return this._ticks; }
  get interactive() { return this._interactive; }
  set interactive(on) {
    this._interactive = !!on;
    this._applyInteractive();
  }

  // A drop at (x, y), CSS pixels of the target's content box (a background's padding box).
  drop(x, y, size = 10, strength = 500) {
    this._live();
    const box = surfaceBox(this._boxElement(), this._kind);
    const cx = box.width > 0 ? Math.floor(x * this._width / box.width) : 0;
    const cy = box.height > 0 ? Math.floor(y * this._height / box.height) : 0;
    this._dropCell(cx, cy, size | 0, strength | 0);
  }

  setMode(mode) {
    this._live();
    this._mode = checkMode(mode);
    this._engine.ex.pelluna_surface_set_mode(this._surface, MODES[mode]);
    this._emit('modechange', {mode});
  }

  pause() {
    this._live();
    if (this._paused) return;
    this._paused = true;
    this._emit('pause');
  }

  play() {
    this._live();
    if (!this._paused) return;
    this._paused = false;
    this._next = null;
    this._emit('play');
    requestFrames();
  }

  // While paused: n ticks now, and their last frame on the canvas.
  step(n = 1) {
    this._live();
    if (!this._paused) throw fail('step() runs only while paused');
    if (!(Number.isInteger(n) && n >= 0)) throw fail(`step(${n}): the count is no whole number`);
    for (let i = 0; i < n; ++i) this._tick();
    this._present();
  }

  // A new picture on a new surface of the same size and mode; the water starts still.
  async setPicture(src) {
    this._live();
    const picture = await resolvePicture(src);
    this._live();
    this._picture = picture;
    this._rebuild(true);
    this._emit('picturechange');
  }

  // Removes what the library added to the page and frees the surface.
  destroy() {
    if (this._destroyed) return;
    this._teardown();
    this._emit('destroy');
  }

  // -- inside

  _live() {
    if (this._destroyed) throw fail('this Ripple was destroyed');
  }

  _emit(type, detail) {
    this.dispatchEvent(new CustomEvent(type, {detail}));
  }

  _boxElement() {
    return this._kind === 'img' ? this._target : this._kind === 'canvas' ? this._canvas : this._target;
  }

  _build(picture) {
    this._picture = picture;
    const canvas = this._canvas;
    if (this._kind === 'canvas') pinCanvasSize(canvas, this._saved);
    this._rebuild(false);
    if (this._kind === 'img') {
      setStyles(this._saved, canvas, {position: 'absolute', margin: '0', border: '0', padding: '0'});
      this._target.insertAdjacentElement('afterend', canvas);
    } else if (this._kind === 'background') {
      if (getComputedStyle(this._target).position === 'static') {
        setStyles(this._saved, this._target, {position: 'relative'});
      }
      // Its own stacking context: the canvas paints over the background, under the content.
      setStyles(this._saved, this._target, {isolation: 'isolate'});
      setStyles(this._saved, canvas, {position: 'absolute', left: '0', top: '0', width: '100%',
                                      height: '100%', 'z-index': '-1', margin: '0', border: '0',
                                      padding: '0'});
      this._target.insertBefore(canvas, this._target.firstChild);
    }
    this._place();
    this._applyInteractive();
    this._listen();
    live.add(this);
    this._present();
    requestFrames();
  }

  // A surface of the box's present size from the picture; the old one, if
  // any, is freed and its generator state carried on.
  _rebuild(always) {
    const box = surfaceBox(this._boxElement(), this._kind);
    this._resolution = chooseResolution(box, this._askedResolution);
    const [cw, ch] = cellsOf(box, this._resolution);
    if (!always && this._surface && cw === this._width && ch === this._height) return false;
    const rgba = rasterise(this._picture, cw, ch, this._fit);
    const ex = this._engine.ex;
    const block = ex.malloc(cw * ch * 4);
    if (!block) throw fail(`no memory for a ${cw} × ${ch} surface`);
    this._engine.bytes().set(rgba, block);
    if (this._surface) {
      this._random = ex.pelluna_surface_random(this._surface);
      ex.pelluna_surface_free(this._surface);
      this._surface = 0;
    }
    const surface = ex.pelluna_surface_new(block, cw, ch, this._wide ? 1 : 0, this._random);
    ex.free(block);
    if (!surface) throw fail(`no memory for a ${cw} × ${ch} surface`);
    this._surface = surface;
    this._width = cw;
    this._height = ch;
    ex.pelluna_surface_set_mode(surface, MODES[this._mode]);
    this._canvas.width = cw;
    this._canvas.height = ch;
    this._context = this._canvas.getContext('2d', {alpha: false});
    this._image = null;
    this._present();
    return true;
  }

  // The frame's ImageData over wasm memory; made anew when memory has grown.
  _frameImage() {
    const ex = this._engine.ex;
    const buffer = ex.memory.buffer;
    if (!this._image || this._image.data.buffer !== buffer) {
      const data = new Uint8ClampedArray(buffer, ex.pelluna_surface_rgba(this._surface),
                                         this._width * this._height * 4);
      this._image = new ImageData(data, this._width, this._height);
    }
    return this._image;
  }

  // Puts the part of the frame that changed since the last present on the canvas.
  _present() {
    const ex = this._engine.ex;
    if (!ex.pelluna_surface_take_dirty(this._surface, this._engine.rect)) return;
    const [l, t, r, b] = new Int32Array(ex.memory.buffer, this._engine.rect, 4);
    this._context.putImageData(this._frameImage(), 0, 0, l, t, r - l, b - t);
  }

  _tick() {
    this._engine.ex.pelluna_surface_tick(this._surface);
    this._ticks++;
  }

  _runs() {
    return !this._destroyed && !this._paused && this._inView &&
        !(typeof document !== 'undefined' && document.hidden);
  }

  // One animation frame: the ticks due on the 30 ms period, at most one
  // behind; a longer gap starts the period afresh.
  _frame(now) {
    if (!this._runs()) return;
    if (this._kind === 'img') this._place();
    if (this._next === null) this._next = now + TICK_MS;
    let ran = 0;
    while (now >= this._next && ran < 2) {
      this._tick();
      this._next += TICK_MS;
      ran++;
    }
    if (now >= this._next) this._next = now + TICK_MS;
    if (ran) this._present();
  }

  // The overlay canvas over the image's content box, however the page lays it out.
  _place() {
    const canvas = this._canvas;
    if (this._kind === 'img') {
      const box = surfaceBox(this._target, 'img');
      setStyles(this._saved, canvas, {width: `${box.width}px`, height: `${box.height}px`});
      // From its containing block's corner, moved by what it is off the image.
      if (!canvas.style.left) setStyles(this._saved, canvas, {left: '0px', top: '0px'});
      const at = canvas.getBoundingClientRect();
      if (Math.abs(box.left - at.left) > 0.01 || Math.abs(box.top - at.top) > 0.01) {
        const left = parseFloat(canvas.style.left) + box.left - at.left;
        const top = parseFloat(canvas.style.top) + box.top - at.top;
        setStyles(this._saved, canvas, {left: `${left}px`, top: `${top}px`});
      }
    }
    // Each cell a whole number of device pixels is drawn sharp; otherwise smoothed.
    const scale = (window.devicePixelRatio || 1) / this._resolution;
    const whole = scale > 1.01 && Math.abs(scale - Math.round(scale)) < 0.01;
    setStyles(this._saved, canvas, {'image-rendering': whole ? 'pixelated' : 'auto'});
  }

  // Interactive: no scrolling or zooming from touches on it, no context menu.
  _applyInteractive() {
    if (this._destroyed || !this._context) return;
    const el = this._inputElement();
    setStyles(this._saved, el, {'touch-action': this._interactive ? 'none' : 'auto'});
    if (this._kind === 'img') {
      setStyles(this._saved, this._canvas, {'pointer-events': this._interactive ? 'auto' : 'none'});
    }
  }

  _inputElement() {
    return this._kind === 'background' ? this._target : this._canvas;
  }

  _on(el, type, handler, opts) {
    el.addEventListener(type, handler, opts);
    this._listeners.push([el, type, handler, opts]);
  }

  _listen() {
    const el = this._inputElement();
    this._on(el, 'pointerdown', (ev) => this._pointerDown(ev));
    this._on(el, 'pointermove', (ev) => this._pointerMove(ev));
    this._on(el, 'pointerup', (ev) => this._pointerUp(ev));
    this._on(el, 'pointercancel', () => { this._gesture = null; });
    this._on(el, 'contextmenu', (ev) => { if (this._interactive) ev.preventDefault(); });
    const stop = (ev) => {
      if (this._interactive && ev.cancelable && !onControl(ev)) ev.preventDefault();
    };
    this._on(el, 'touchstart', stop, {passive: false});
    this._on(el, 'touchmove', stop, {passive: false});
    if (typeof ResizeObserver !== 'undefined') {
      const ro = new ResizeObserver(() => this._resized());
      ro.observe(this._boxElement());
      this._observers.push(ro);
    }
    if (typeof IntersectionObserver !== 'undefined') {
      const io = new IntersectionObserver((entries) => {
        const inView = entries[entries.length - 1].isIntersecting;
        if (inView && !this._inView) this._next = null;
        this._inView = inView;
        requestFrames();
      });
      io.observe(this._canvas.isConnected ? this._canvas : this._target);
      this._observers.push(io);
    }
  }

  // A failure here has no caller to reject: it becomes an 'error' event.
  _resized() {
    if (this._destroyed) return;
    try {
      this._place();
      if (this._rebuild(false)) this._emit('resize', {width: this._width, height: this._height});
    } catch (error) {
      this._emit('error', {error});
    }
  }

  // The cell under a viewport point, or null outside the surface.
  _cellAt(clientX, clientY) {
    const box = surfaceBox(this._boxElement(), this._kind);
    if (box.width <= 0 || box.height <= 0) return null;
    const x = Math.floor((clientX - box.left) * this._width / box.width);
    const y = Math.floor((clientY - box.top) * this._height / box.height);
    if (x < 0 || y < 0 || x >= this._width || y >= this._height) return null;
    return [x, y];
  }

  _dropCell(x, y, size, strength) {
    this._engine.ex.pelluna_surface_drop(this._surface, x, y, size, strength);
    this._emit('drop', {x, y, size, strength});
  }

  _nextMode() {
    this.setMode(NEXT_MODE[this._mode]);
  }

  // Mouse and pen: a left press drops, a right press moves to the next mode.
  // Touch: a one-finger tap drops where it lifts, a two-finger tap moves to
  // the next mode.
  _pointerDown(ev) {
    if (!this._interactive || this._destroyed || onControl(ev)) return;
    if (ev.pointerType !== 'touch') {
      if (ev.button === 2) {
        ev.preventDefault();
        this._nextMode();
      } else if (ev.button === 0) {
        const cell = this._cellAt(ev.clientX, ev.clientY);
        if (!cell) return;
        ev.preventDefault();
        this._dropCell(cell[0], cell[1], this._dropSize, this._dropStrength);
      }
      return;
    }
    const g = this._gesture || (this._gesture = {start: performance.now(), down: new Map(), most: 0,
                                                 moved: false});
    g.down.set(ev.pointerId, [ev.clientX, ev.clientY]);
    g.most = Math.max(g.most, g.down.size);
  }

  _pointerMove(ev) {
    const g = this._gesture, at = g && g.down.get(ev.pointerId);
    if (!at) return;
    if (Math.abs(ev.clientX - at[0]) > TAP_MOVE || Math.abs(ev.clientY - at[1]) > TAP_MOVE) g.moved = true;
  }

  _pointerUp(ev) {
    const g = this._gesture;
    if (!g || !g.down.has(ev.pointerId)) return;
    this._pointerMove(ev);
    g.down.delete(ev.pointerId);
    if (g.down.size > 0) return;
    this._gesture = null;
    if (!this._interactive || g.moved || performance.now() - g.start > TAP_MS || g.most > 2) return;
    if (g.most === 2) {
      this._nextMode();
      return;
    }
    const cell = this._cellAt(ev.clientX, ev.clientY);
    if (cell) this._dropCell(cell[0], cell[1], this._dropSize, this._dropStrength);
  }

  _teardown() {
    this._destroyed = true;
    live.delete(this);
    for (const [el, type, handler, opts] of this._listeners) el.removeEventListener(type, handler, opts);
    this._listeners.length = 0;
    for (const o of this._observers) o.disconnect();
    this._observers.length = 0;
    if (this._kind !== 'canvas' && this._canvas.parentNode) this._canvas.remove();
    restoreStyles(this._saved);
    if (this._surface) this._engine.ex.pelluna_surface_free(this._surface);
    this._surface = 0;
    this._image = null;
    this._context = null;
  }
}
