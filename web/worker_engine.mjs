// SPDX-License-Identifier: MIT
// The Worker engine, the page's side: the wasm surface here keeps the truth
// (clicks, drop(), the automatic modes with its own random state, the ticks
// and the recording) and hands each tick's drops over as runs of cells, as
// it does for the GPU; a dedicated Worker (worker.mjs, its own wasm instance
// and memory) steps and renders, and sends each frame back as an
// ImageBitmap, which the surface's 2D context draws. One Worker serves every
// such surface on the page, and ends with the last of them.
import {workerScript} from './engine.mjs';
import {MODES, fail} from './options.mjs';

const SPAN_INTS = 4;   // y, xLeft, xRight, strength
const IN_FLIGHT = 2;   // frames asked for and not yet back, beyond which ticks go without one
const BEHIND = 8;      // ticks sent and not yet run, beyond which the page sends no more

let shared = null;  // {worker, ready, users: Map id -> surface's handler}
let nextId = 1;

// Where a Worker can render off the page: OffscreenCanvas with ImageBitmaps.
export function workerSupported() {
  return typeof Worker === 'function' && typeof OffscreenCanvas === 'function' &&
      typeof OffscreenCanvas.prototype.transferToImageBitmap === 'function' &&
      typeof OffscreenCanvas.prototype.getContext === 'function';
}

// Live Workers of the module (0 or 1), for Ripple.stats().
export const workerCount = () => (shared ? 1 : 0);

// The page's Worker, started on the engine's compiled module (so it runs the
// same build, and compiles nothing); resolves once its engine runs. Each
// holder gives it back with releaseWorker; the last one ends it.
export async function acquireWorker(engine) {
  const me = await (shared ? shared.ready : startWorker(engine));
  if (shared !== me) return acquireWorker(engine);  // ended meanwhile
  me.holders++;
  return me;
}

export function releaseWorker(me) {
  if (--me.holders > 0 || shared !== me) return;
  me.worker.terminate();
  shared = null;
}

function startWorker(engine) {
  let worker;
  try {
    worker = new Worker(workerScript(), {type: 'module', name: 'pelluna'});
  } catch (err) {
    return Promise.reject(fail(`the Worker engine did not start (${err.message})`));
  }
  const me = {worker, users: new Map(), holders: 0, ready: null};
  shared = me;
  me.ready = new Promise((resolve, reject) => {
    const failed = (why) => {
      if (shared === me) shared = null;
      worker.terminate();
      reject(fail(`the Worker engine did not start (${why})`));
    };
    worker.onerror = (e) => {
      e.preventDefault();
      failed(e.message || 'its script did not load');
    };
    worker.onmessage = ({data}) => {
      if (data.type === 'failed') return failed(data.message);
      if (data.type !== 'ready') return;
      worker.onerror = (e) => {
        e.preventDefault();
        for (const user of me.users.values()) user({type: 'error', message: e.message || 'the Worker failed'});
      };
      worker.onmessage = ({data}) => {
        const user = me.users.get(data.id);
        if (user) user(data);
        else if (data.bitmap) data.bitmap.close();
      };
      resolve(me);
    };
  });
  worker.postMessage({type: 'engine', module: engine.module, off: MODES.off});
  return me.ready;
}

// The Worker's side of wasm surface s, from the surface's present state
// (picture rgba, both maps); onError(error) hears of the Worker's failures.
// From now on the surface's drops come here as runs instead of into its map.
export function workerSurface(me, engine, s, rgba, onError) {
  const {ex} = engine;
  const w = ex.pelluna_surface_width(s), h = ex.pelluna_surface_height(s);
  const map = (old) => new Int32Array(ex.memory.buffer, ex.pelluna_surface_heights(s, old), w * h).slice();
  const spans = ex.pelluna_spans_new(s);
  if (!spans) throw fail('the engine ran out of memory');
  const id = nextId++;
  const cur = map(0), old = map(1), picture = rgba.slice();
  me.worker.postMessage({type: 'surface', id, rgba: picture, width: w, height: h,
                         wide: ex.pelluna_surface_wide(s) !== 0, cur, old},
                        [picture.buffer, cur.buffer, old.buffer]);
  let list = [];        // ticks not yet sent
  let gen = 0;          // bumped by forgetStill: older answers say nothing
  let unchanged = 0;    // the Worker's latest answer for this gen
  let seq = 0;          // frames asked for
  let inFlight = 0;
  let unshown = false;  // ticks sent since the last frame asked for
  let done = 0;         // ticks the Worker has run, as of its latest frame
  let sent = 0;         // ticks sent to it
  let context = null;
  const waiting = [];   // [seq, resolve, reject] of shows not yet back
  let destroyed = false;

  function send(show) {
    sent += list.length;
    const transfer = list.map((t) => t.spans.buffer);
    me.worker.postMessage({type: 'ticks', id, list, gen, show}, transfer);
    list = [];
  }

  function ask() {
    inFlight++;
    unshown = false;
    send({seq: ++seq});
    return seq;
  }

  me.users.set(id, (data) => {
    if (destroyed) {
      if (data.bitmap) data.bitmap.close();
      return;
    }
    if (data.type === 'error') {
      // No frame comes for what failed: the shows waiting reject (attach's and step()'s).
      const error = fail(`the Worker engine failed (${data.message})`);
      for (const [, , reject] of waiting.splice(0)) reject(error);
      return onError(error);
    }
    if (data.type !== 'frame') return;
    inFlight--;
    done = data.done;
    if (data.gen === gen) unchanged = data.unchanged;
    if (data.bitmap) {
      if (context) context.drawImage(data.bitmap, 0, 0);
      data.bitmap.close();
    }
    while (waiting.length && waiting[0][0] <= data.seq) waiting.shift()[1]();
    if (unshown && inFlight < IN_FLIGHT) ask();
  });

  return {
    width: w, height: h,
    // One tick: the drops so far go with it; then this tick's automatic
    // drops, decided here, wait for the next one.
    tick(watchStill) {
      if (ex.pelluna_spans_lost(spans)) throw fail('the engine ran out of memory for drops');
      const n = ex.pelluna_spans_count(spans);
      const data = n ? new Int32Array(ex.memory.buffer, ex.pelluna_spans_data(spans), n * SPAN_INTS).slice() :
        new Int32Array(0);
      ex.pelluna_spans_clear(spans);
      list.push({spans: data, watch: !!watchStill});
      ex.pelluna_surface_tick_drops(s);
    },
    // Watched ticks in a row that left both maps as they were, as far as
    // the Worker has answered.
    unchangedTicks: () => unchanged,
    // The Worker's own count of ticks run, for benchmarks.
    ticksDone: () => done,
    // Whether the Worker is so far behind that the page should tick no more for now.
    behind: () => sent - done > BEHIND,
    forgetStill() {
      gen++;
      unchanged = 0;
    },
    // The ticks so far to the Worker, and their frame onto ctx at (0, 0);
    // resolves when it shows. With frames in flight already, the ticks go
    // without one unless must (a step()), and the frame follows when they are back.
    show(ctx, must) {
      context = ctx;
      let n;
      if (!must && inFlight >= IN_FLIGHT) {
        if (list.length) send(null);
        unshown = true;
        n = seq + 1;
      } else {
        n = ask();
      }
      const shown = new Promise((resolve, reject) => waiting.push([n, resolve, reject]));
      shown.catch(() => {});  // a frame nobody waits for may fail unheard (the 'error' event tells)
      return shown;
    },
    destroy() {
      destroyed = true;
      ex.pelluna_spans_free(spans);
      me.worker.postMessage({type: 'free', id});
      for (const [, resolve] of waiting.splice(0)) resolve();
      me.users.delete(id);
    },
  };
}
