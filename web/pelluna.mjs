// SPDX-License-Identifier: MIT
// Pelluna on a web page: water ripples over an <img>, into a <canvas> or
// behind an element's CSS background, drawn on a 2D canvas from an integer
// wave engine in WebAssembly. One engine instance and one wasm memory serve
// every surface on the page; each surface's frame is an ImageData over that
// memory, put on its canvas without a copy in JavaScript.
import {TICK_MS, live, newClock, pageHidden, reducedMotion, requestFrames, ticksDue, watchView} from './clock.mjs';
import {configureEngine, loadEngine} from './engine.mjs';
import {GPU_MAX_CELLS, acquireGpu, gpuSurface} from './gpu.mjs';
import {MODES, NEXT_MODE, abortError, checkMode, checkOption, checkOptions, checkValue, fail} from './options.mjs';
import {canvasPixels, rasterise, resolvePicture} from './picture.mjs';
import {cellAt, listenPointer, newTrail, pointAt, trailClear, trailTake, trailTo} from './pointer.mjs';
import {RECORDING, newRecording, recordSurface, scriptText, takeSurface} from './record.mjs';
import {restoreStyles, setStyles} from './styles.mjs';
import {MAX_CELLS, backgroundUrl, cellsOf, chooseResolution, claim, classify, giveBackCanvas, hasRoom, keepCanvas,
        mountCanvas, pinCanvasSize, placeCanvas, release, surfaceBox, watchMoves} from './target.mjs';
import {acquireWorker, releaseWorker, workerCount, workerSupported, workerSurface} from './worker_engine.mjs';

const RANDOM_START = 1;  // a fresh generator, as pelluna-render's
const SHOWN = Promise.resolve();

export class Ripple extends EventTarget {
  // Attaches a ripple surface to target; resolves to the Ripple once its
  // first frame shows, or at once with no surface (width and height 0)
  // while the target is out of the document or has no size. Rejects with
  // an Error naming the cause (a TypeError or RangeError for an option),
  // or options.signal's reason, leaving the target as it was.
  static async attach(target, options) {
    const o = checkOptions(options);
    if (options) o[RECORDING] = options[RECORDING];  // the element's, across its rebuilds
    const kind = classify(target, o);
    // Asking for the 2d context makes one: not before the canvas is read or drawn.
    const needs2d = () => {
      if (kind === 'canvas' && target.getContext('2d') === null) {
        throw fail('the <canvas> target already has a context other than 2d');
      }
    };
    if (o.picture === undefined) needs2d();
    if (o.signal && o.signal.aborted) throw o.signal.reason;
    const token = claim(target);
    // Aborted, the target is free at once for the next attach.
    const onAbort = () => release(target, token);
    if (o.signal) o.signal.addEventListener('abort', onAbort);
    let worker = null;  // the page's Worker, until the Ripple holds it
    try {
      const engine = await loadEngine();
      if (o.signal && o.signal.aborted) throw o.signal.reason;
      const picture = await resolvePicture(Ripple._defaultPicture(target, kind, o), o.signal);
      // Without OffscreenCanvas, 'worker' runs on the main thread.
      if (o.engine === 'worker' && workerSupported()) worker = await acquireWorker(engine);
      if (o.signal && o.signal.aborted) throw o.signal.reason;
      needs2d();
      const r = new Ripple(engine, target, kind, o, token);
      r._workerShared = worker;
      worker = null;
      // 'auto' takes only a GPU without a major performance caveat; 'gpu' any
      // WebGL2 one. Either way it must pass the self-test first.
      if (o.engine === 'auto' || o.engine === 'gpu') r._gpuContext = acquireGpu(engine, o.engine === 'auto');
      try {
        r._build(picture);
        await r._shown;  // the Worker's first frame
      } catch (err) {
        r._teardown();
        throw err;
      }
      return r;
    } catch (err) {
      if (worker) releaseWorker(worker);
      release(target, token);
      throw err;
    } finally {
      if (o.signal) o.signal.removeEventListener('abort', onAbort);
    }
  }

  // Where the engine's builds and the Worker's script are ({simdUrl,
  // scalarUrl, workerUrl}), before the first attach.
  static configure(settings) {
    configureEngine(settings);
  }

  // The wasm engine's figures: heap bytes in use, memory size, live surfaces.
  static async stats() {
    const engine = await loadEngine();
    return {heapBytes: engine.ex.pelluna_heap_used(), memoryBytes: engine.ex.memory.buffer.byteLength,
            surfaces: live.size, simd: engine.simd, workers: workerCount()};
  }

  static _defaultPicture(target, kind, options) {
    if (options.picture !== undefined) return options.picture;
    if (kind === 'img') return target;
    if (kind === 'canvas') return canvasPixels(target);  // what the canvas shows now
    return backgroundUrl(target);
  }

  // options: checkOptions' own.
  constructor(engine, target, kind, options, token) {
    super();
    this._engine = engine;
    this._target = target;
    this._kind = kind;
    this._token = token;
    this._mode = options.mode;
    this._wide = options.kernel === 'wide';
    this._interactive = options.interactive;
    this._dropSize = options.dropSize;
    this._dropStrength = options.dropStrength;
    this._trailOn = options.trail;
    this._trailSpacing = options.trailSpacing;
    this._trailStrength = options.trailStrength;
    this._scaleToArea = options.scaleToArea;
    this._askedResolution = options.resolution;
    this._paused = options.paused || reducedMotion();
    this._fit = kind === 'background' && getComputedStyle(target).backgroundSize === 'cover' ?
        'cover' : 'fill';
    this._surface = 0;
    this._width = 0;
    this._height = 0;
    this._random = RANDOM_START;
    this._pictureLoad = null;  // the latest setPicture's, while it loads
    this._pictureDue = false;  // a new picture that no surface shows yet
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
    this._trail = newTrail();
    this._gpuContext = null;  // the page's GPU, while this surface runs on it
    this._gpu = null;         // this surface's side of it
    this._workerShared = null;  // the page's Worker, while this Ripple runs on it
    this._worker = null;        // this surface's side of it
    this._shown = SHOWN;        // the latest frame asked for, once it shows
    this._unchanged = 0;      // ticks in a row that left the water as it was
    this._idle = null;        // while the water rests: {next} the next tick's due time
    this._kept = kind === 'canvas' ? keepCanvas(target) : null;
    this._recording = options.record ? options[RECORDING] || newRecording() : null;
  }

  get width() { return this._width; }
  get height() { return this._height; }
  get mode() { return this._mode; }
  get paused() { return this._paused; }
  get canvas() { return this._canvas; }
  // The engine that runs this surface: 'gpu', 'worker' or 'cpu' (the main thread).
  get engine() { return this._gpu ? 'gpu' : this._worker ? 'worker' : 'cpu'; }
  // Ticks run since attach, the periods spent resting included.
  get ticks() { return this._ticks + this._idleTicks(performance.now()); }
  get interactive() { return this._interactive; }
  set interactive(on) {
    this._interactive = checkOption('interactive', on);
    this._applyInteractive();
  }
  // Drops along the pointer's path (the options trailSpacing and trailStrength).
  get trail() { return this._trailOn; }
  set trail(on) {
    this._trailOn = checkOption('trail', on);
    if (!on) trailClear(this._trail);
  }

  // A drop at (x, y), CSS pixels of the target's content box (a background's padding box).
  // The cell must be an int32 one; with no surface yet, there is no drop.
  drop(x, y, size = 10, strength = 500) {
    this._live();
    checkValue('drop x', 'finite', x);
    checkValue('drop y', 'finite', y);
    checkValue('drop size', 'int32', size);
    checkValue('drop strength', 'int32', strength);
    const box = surfaceBox(this._boxElement(), this._kind);
    const cx = box.width > 0 ? Math.floor(x * this._width / box.width) : 0;
    const cy = box.height > 0 ? Math.floor(y * this._height / box.height) : 0;
    const int32 = (v) => v >= -2147483648 && v <= 2147483647;
    if (!int32(cx) || !int32(cy)) {
      throw new RangeError(`pelluna: drop (${x}, ${y}) falls on cell (${cx}, ${cy}), ` +
                           'outside -2147483648 to 2147483647');
    }
    if (this._surface) this._dropCell(cx, cy, size, strength);
  }

  // Directly to mode, with its preset: 'mover' draws its position now.
  setMode(mode) {
    this._live();
    this._mode = checkMode(mode);
    if (!this._surface) return this._emit('modechange', {mode});
    this._wake();
    this._engine.ex.pelluna_surface_set_mode(this._surface, MODES[mode]);
    this._emit('modechange', {mode});
  }

  pause() {
    this._live();
    if (this._paused) return;
    this._wake();
    this._paused = true;
    if (this._surface) this._engine.ex.pelluna_surface_note_pause(this._surface, 1);
    this._emit('pause');
  }

  play() {
    this._live();
    if (!this._paused) return;
    this._paused = false;
    if (this._surface) this._engine.ex.pelluna_surface_note_pause(this._surface, 0);
    this._clock.next = null;
    this._emit('play');
    requestFrames();
  }

  // While paused: n ticks now, and their last frame on the canvas; resolves
  // when it shows (at once, but for the Worker's).
  step(n = 1) {
    this._live();
    if (!this._paused) throw fail('step() runs only while paused');
    if (!(Number.isInteger(n) && n >= 0)) throw fail(`step(${n}): the count is no whole number`);
    if (!this._surface) return SHOWN;
    for (let i = 0; i < n; ++i) this._tick();
    return this._present(true);
  }

  // A new picture on a new surface of the same size and mode; the water
  // starts still. A later call supersedes this one while its picture loads:
  // this one then rejects with an AbortError.
  async setPicture(src) {
    this._live();
    if (this._pictureLoad) this._pictureLoad.abort(abortError('a later setPicture() superseded this one'));
    const load = this._pictureLoad = new AbortController();
    try {
      const picture = await resolvePicture(src, load.signal);
      if (load.signal.aborted) throw load.signal.reason;
      this._picture = picture;
      this._pictureDue = true;  // on the next surface, if the target has no room now
      if (this._surface) this._rebuild(true);
      this._emit('picturechange');
    } finally {
      if (this._pictureLoad === load) this._pictureLoad = null;
    }
  }

  // The recording as JSON text (docs/script.md), for pelluna-render --script;
  // also after destroy().
  script() {
    if (!this._recording) throw fail('script() needs the option record: true');
    return scriptText(this._recording, this._engine.ex);
  }

  // Removes what the library added to the page, gives a canvas target back
  // its size, styles and pixels, and frees the surface.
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
    this._listen();
    live.add(this);
    this._firstSurface();
    requestFrames();
  }

  // The first surface, once the target is in the document with a size;
  // true if made.
  _firstSurface() {
    const el = this._boxElement(), canvas = this._canvas;
    if (!hasRoom(el, surfaceBox(el, this._kind))) return false;
    if (this._kind === 'canvas') pinCanvasSize(canvas, this._saved);
    if (!this._rebuild(false)) return false;
    mountCanvas(this._kind, this._target, canvas, this._saved);
    this._place();
    this._applyInteractive();
    if (this._moves) this._moves.rearm();
    this._present();
    return true;
  }

  // A surface of the box's present size from the picture, unless it has
  // that size already and always is false, or the box has no room; true if made.
  _rebuild(always) {
    const box = surfaceBox(this._boxElement(), this._kind);
    if (!hasRoom(this._boxElement(), box)) return false;
    // An asked resolution may go past a million cells on the GPU alone.
    const most = this._gpuContext && this._askedResolution !== undefined ? GPU_MAX_CELLS : MAX_CELLS;
    this._resolution = chooseResolution(box, this._askedResolution, most);
    const [cw, ch] = cellsOf(box, this._resolution, most);
    if (!always && this._surface && cw === this._width && ch === this._height) return false;
    this._newSurface(rasterise(this._picture, cw, ch, this._fit), cw, ch);
    this._pictureDue = false;
    this._canvas.width = cw;
    this._canvas.height = ch;
    this._context = this._canvas.getContext('2d', {alpha: false});
    this._image = null;
    trailClear(this._trail);  // its paths were in the old surface's cells
    this._present();
    return true;
  }

  // The engine's cw x ch surface from rgba; the old one, if any, is freed
  // and its generator state and mode carried on, the mode set directly. The
  // first starts in its mode as pelluna-render --mode does.
  _newSurface(rgba, cw, ch) {
    const ex = this._engine.ex;
    const block = ex.malloc(cw * ch * 4);
    if (!block) throw fail(`no memory for a ${cw} × ${ch} surface`);
    this._engine.bytes().set(rgba, block);
    this._freeGpu();
    this._freeWorker();
    this._wake();
    const first = !this._surface;
    if (this._surface) {
      if (this._recording) takeSurface(this._recording, ex, this._surface);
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
    ex.pelluna_surface_scale_to_area(surface, this._scaleToArea ? 1 : 0);
    if (this._recording) {
      recordSurface(this._recording, ex, surface, {width: cw, height: ch, kernel: this._wide ? 'wide' : 'normal',
                                                   paused: this._paused});
    }
    if (first) ex.pelluna_surface_start(surface, MODES[this._mode]);
    else ex.pelluna_surface_set_mode(surface, MODES[this._mode]);
    if (this._gpuContext) this._startGpu();
    else if (this._workerShared) this._startWorker(rgba);
  }

  // From here the Worker steps and renders this surface, from its picture
  // rgba; the wasm surface here decides the drops. A Worker that cannot
  // take it leaves it on the main thread.
  _startWorker(rgba) {
    try {
      this._worker = workerSurface(this._workerShared, this._engine, this._surface, rgba,
                                   (error) => this._emit('error', {error}));
    } catch (err) {
      this._worker = null;
      releaseWorker(this._workerShared);
      this._workerShared = null;
    }
  }

  _freeWorker() {
    if (!this._worker) return;
    this._worker.destroy();
    this._worker = null;
  }

  // From here the GPU steps and renders this surface; the wasm surface
  // decides the drops. A GPU that fails to take it leaves it on the CPU.
  _startGpu() {
    try {
      this._gpu = gpuSurface(this._gpuContext, this._engine, this._surface);
      this._onGpuLost = () => this._gpuLost();
      this._gpuContext.users.add(this._onGpuLost);
    } catch (err) {
      this._gpu = null;
      this._gpuContext = null;
    }
  }

  _freeGpu() {
    if (!this._gpu) return;
    this._gpuContext.users.delete(this._onGpuLost);
    this._gpu.destroy();
    this._gpu = null;
  }

  // The browser took the GPU away: the surface carries on on the CPU, its
  // water still again, in the same mode.
  // A surface past the CPU's million cells comes back within them.
  _gpuLost() {
    this._freeGpu();
    this._gpuContext = null;
    if (this._destroyed) return;
    try {
      const [w, h] = [this._width, this._height];
      if (this._rebuild(true) && (w !== this._width || h !== this._height)) {
        this._emit('resize', {width: this._width, height: this._height});
      }
    } catch (error) {
      this._emit('error', {error});
    }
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

  // Puts the part of the frame that changed since the last present on the
  // canvas; resolves when it shows, which only the Worker's frames make
  // wait. With must, the Worker sends this frame even when others are in flight.
  _present(must = false) {
    if (this._destroyed || !this._surface) return SHOWN;
    if (this._worker) return this._shown = this._worker.show(this._context, must);
    if (this._gpu) {
      this._gpu.show(this._context);
      return SHOWN;
    }
    const ex = this._engine.ex;
    if (!ex.pelluna_surface_take_dirty(this._surface, this._engine.rect)) return SHOWN;
    const [l, t, r, b] = new Int32Array(ex.memory.buffer, this._engine.rect, 4);
    this._context.putImageData(this._frameImage(), 0, 0, l, t, r - l, b - t);
    return SHOWN;
  }

  // Trail drops come first; a 'drop' listener of one may destroy the
  // ripple: then no more. Without an automatic mode, a tick also tells
  // whether it left the water as it was; on the GPU that answer comes a
  // frame or so late.
  _tick() {
    for (const [x, y] of trailTake(this._trail)) {
      if (!this._destroyed) this._dropCell(x, y, this._dropSize, this._trailStrength);
    }
    if (this._destroyed) return;
    const watch = this._mode === 'off';
    const far = this._gpu || this._worker;
    if (far) {
      far.tick(watch);
      this._unchanged = watch ? far.unchangedTicks() : 0;
    } else {
      const ex = this._engine.ex;
      ex.pelluna_surface_tick(this._surface);
      this._unchanged = watch && ex.pelluna_surface_unchanged(this._surface) ? this._unchanged + 1 : 0;
    }
    this._ticks++;
  }

  _runs() {
    return !this._destroyed && !this._paused && this._inView && !pageHidden() && !this._idle;
  }

  // Two ticks in a row that changed no cell: both maps are equal and the
  // step maps them to themselves, so no later tick can change the frame.
  // The surface then asks for no animation frame until something wakes it.
  _rest() {
    if (this._unchanged >= 2 && !this._idle) this._idle = {next: this._clock.next};
  }

  // The periods the surface would have ticked while resting, up to now.
  _idleTicks(now) {
    const idle = this._idle;
    if (!idle || idle.next === null || now < idle.next) return 0;
    return Math.floor((now - idle.next) / TICK_MS) + 1;
  }

  // A drop, a mode, a picture, a pause or the page's visibility: the resting
  // periods are counted, and the ticks go on in the same phase.
  _wake() {
    this._unchanged = 0;
    if (this._gpu) this._gpu.forgetStill();
    if (this._worker) this._worker.forgetStill();
    if (!this._idle) return;
    const n = this._idleTicks(performance.now());
    this._ticks += n;
    if (n && this._surface) this._engine.ex.pelluna_surface_rested(this._surface, n);
    if (this._idle.next !== null) this._clock.next = this._idle.next + n * TICK_MS;
    this._idle = null;
    requestFrames();
  }

  // One animation frame: the ticks due on the surface's period.
  _frame(now) {
    if (!this._runs() || !this._surface) return;
    if (this._kind === 'img') this._place();
    // A Worker far behind is a busy page: no ticks pile up for it, and the
    // period starts afresh once it has caught up.
    if (this._worker && this._worker.behind()) {
      this._clock.next = null;
      return;
    }
    const due = ticksDue(this._clock, now);
    for (let i = 0; i < due; ++i) this._tick();
    if (due) this._present();
    this._rest();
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
      trail: () => this._trailOn && this._interactive && !this._destroyed,
      pointAt: (x, y) => pointAt(surfaceBox(this._boxElement(), this._kind), this._width, this._height, x, y),
      // A queued trail drop wakes a resting surface, as any drop does.
      trailTo: (id, p) => {
        trailTo(this._trail, id, p, this._trailSpacing);
        if (this._trail.queue.length) this._wake();
      },
    });
    if (typeof ResizeObserver !== 'undefined') {
      const ro = new ResizeObserver(() => this._resized());
      ro.observe(this._boxElement());
      this._observers.push(ro);
    }
    // The overlay follows its image wherever the layout moves it, running or not.
    if (this._kind === 'img') {
      this._moves = watchMoves(this._target, () => this._moved());
      if (this._moves) this._observers.push(this._moves);
    }
    const io = watchView(this._canvas.isConnected ? this._canvas : this._target, (inView) => {
      if (inView !== this._inView) this._wake();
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
      if (!this._surface) {
        if (this._firstSurface()) this._emit('resize', {width: this._width, height: this._height});
        return;
      }
      this._place();
      if (this._moves) this._moves.rearm();
      if (this._rebuild(this._pictureDue)) this._emit('resize', {width: this._width, height: this._height});
    } catch (error) {
      this._emit('error', {error});
    }
  }

  // The cell under a viewport point, or null outside the surface.
  _cellAt(clientX, clientY) {
    return cellAt(surfaceBox(this._boxElement(), this._kind), this._width, this._height, clientX, clientY);
  }

  _moved() {
    if (!this._destroyed && this._surface) this._place();
  }

  _dropCell(x, y, size, strength) {
    this._wake();
    this._engine.ex.pelluna_surface_drop(this._surface, x, y, size, strength);
    this._emit('drop', {x, y, size, strength});
  }

  _nextMode() {
    this.setMode(NEXT_MODE[this._mode]);
  }

  _teardown() {
    this._destroyed = true;
    live.delete(this);
    if (this._pictureLoad) this._pictureLoad.abort(abortError('the Ripple was destroyed'));
    release(this._target, this._token);
    for (const [el, type, handler, opts] of this._listeners) el.removeEventListener(type, handler, opts);
    this._listeners.length = 0;
    for (const o of this._observers) o.disconnect();
    this._observers.length = 0;
    if (this._kind !== 'canvas' && this._canvas.parentNode) this._canvas.remove();
    restoreStyles(this._saved);
    if (this._kept) giveBackCanvas(this._canvas, this._kept);
    this._freeGpu();
    this._freeWorker();
    if (this._workerShared) releaseWorker(this._workerShared);
    this._workerShared = null;
    if (this._surface && this._recording) takeSurface(this._recording, this._engine.ex, this._surface);
    if (this._surface) this._engine.ex.pelluna_surface_free(this._surface);
    this._surface = 0;
    this._image = null;
    this._context = null;
  }
}
