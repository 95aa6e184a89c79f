// Pelluna on a web page: water ripples over an <img>, into a <canvas> or
// behind an element's CSS background, drawn on a 2D canvas from an integer
// wave engine in WebAssembly. One engine instance and one wasm memory serve
// every surface on the page; each surface's frame is an ImageData over that
// memory, put on its canvas without a copy in JavaScript.
import {live, newClock, pageHidden, reducedMotion, requestFrames, ticksDue, watchView} from './clock.mjs';
import {loadEngine} from './engine.mjs';
import {MODES, NEXT_MODE, checkKernel, checkMode, checkScaleToArea, fail} from './options.mjs';
import {canvasPixels, rasterise, resolvePicture} from './picture.mjs';
import {cellAt, listenPointer} from './pointer.mjs';
import {restoreStyles, setStyles} from './styles.mjs';
import {backgroundUrl, cellsOf, chooseResolution, classify, mountCanvas, pinCanvasSize, placeCanvas,
        surfaceBox} from './target.mjs';

const RANDOM_START = 1;  // a fresh generator, as pelluna-render's

export class Ripple extends EventTarget {
  // Attaches a ripple surface to target; resolves to the Ripple once its
  // first frame shows. Rejects with an Error naming the cause, leaving the
  // DOM as it was.
  static async attach(target, options) {
    options = options || {};
    const kind = classify(target, options);
    const mode = checkMode(options.mode === undefined ? 'rain' : options.mode);
    const kernel = checkKernel(options.kernel === undefined ? 'normal' : options.kernel);
    checkScaleToArea(options.scaleToArea);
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
    this._scaleToArea = checkScaleToArea(options.scaleToArea);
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
    this._clock = newClock();
    this._inView = typeof IntersectionObserver === 'undefined';
    this._ticks = 0;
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
    this._engine.ex.pelluna_surface_set_mode(this._surface, MODES[mode], this._scaleToArea ? 1 : 0);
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
    this._clock.next = null;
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
    mountCanvas(this._kind, this._target, canvas, this._saved);
    this._place();
    this._applyInteractive();
    this._listen();
    live.add(this);
    this._present();
    requestFrames();
  }

  // A surface of the box's present size from the picture, unless it has
  // that size already and always is false; true if made.
  _rebuild(always) {
    const box = surfaceBox(this._boxElement(), this._kind);
    this._resolution = chooseResolution(box, this._askedResolution);
    const [cw, ch] = cellsOf(box, this._resolution);
    if (!always && this._surface && cw === this._width && ch === this._height) return false;
    this._newSurface(rasterise(this._picture, cw, ch, this._fit), cw, ch);
    this._canvas.width = cw;
    this._canvas.height = ch;
    this._context = this._canvas.getContext('2d', {alpha: false});
    this._image = null;
    this._present();
    return true;
  }

  // The engine's cw x ch surface from rgba; the old one, if any, is freed
  // and its generator state carried on.
  _newSurface(rgba, cw, ch) {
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
    ex.pelluna_surface_set_mode(surface, MODES[this._mode], this._scaleToArea ? 1 : 0);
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
    return !this._destroyed && !this._paused && this._inView && !pageHidden();
  }

  // One animation frame: the ticks due on the surface's period.
  _frame(now) {
    if (!this._runs()) return;
    if (this._kind === 'img') this._place();
    const due = ticksDue(this._clock, now);
    for (let i = 0; i < due; ++i) this._tick();
    if (due) this._present();
  }

  _place() {
    placeCanvas(this._kind, this._target, this._canvas, this._saved, this._resolution);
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
    listenPointer(this._inputElement(), (...args) => this._on(...args), {
      interactive: () => this._interactive && !this._destroyed,
      cellAt: (x, y) => this._cellAt(x, y),
      drop: ([x, y]) => this._dropCell(x, y, this._dropSize, this._dropStrength),
      nextMode: () => this._nextMode(),
    });
    if (typeof ResizeObserver !== 'undefined') {
      const ro = new ResizeObserver(() => this._resized());
      ro.observe(this._boxElement());
      this._observers.push(ro);
    }
    const io = watchView(this._canvas.isConnected ? this._canvas : this._target, (inView) => {
      if (inView && !this._inView) this._clock.next = null;
      this._inView = inView;
      requestFrames();
    });
    if (io) this._observers.push(io);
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
    return cellAt(surfaceBox(this._boxElement(), this._kind), this._width, this._height, clientX, clientY);
  }

  _dropCell(x, y, size, strength) {
    this._engine.ex.pelluna_surface_drop(this._surface, x, y, size, strength);
    this._emit('drop', {x, y, size, strength});
  }

  _nextMode() {
    this.setMode(NEXT_MODE[this._mode]);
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
