// SPDX-License-Identifier: MIT
// The Worker engine's far side: its own wasm instance and memory, where each
// surface is stepped and rendered. The page's side keeps the surface's
// truth (its drops, decided with its own random state, its ticks, its
// recording) and sends each tick's drops here as runs of cells; frames go
// back as ImageBitmaps. A plain script without imports, so that it runs from
// a file, from a blob: URL and as a classic Worker alike.
'use strict';

let ex = null;
let rect = 0;              // the dirty rectangle's four int32
let modeOff = 0;
let queue = [];            // messages that came before the engine
const surfaces = new Map();  // id -> {s, sink, w, h, canvas, context, image, gen, unchanged, done}

const imports = {
  env: {emscripten_notify_memory_growth() {}},
  wasi_snapshot_preview1: {proc_exit(code) { throw new Error(`the engine stopped (exit code ${code})`); }},
};

self.onmessage = ({data}) => {
  if (data.type === 'engine') start(data.module, data.off);
  else if (queue) queue.push(data);
  else handle(data);
};

async function start(module, off) {
  try {
    const instance = await WebAssembly.instantiate(module, imports);
    ex = instance.exports;
    ex._initialize();
    rect = ex.malloc(16);
    modeOff = off;
  } catch (err) {
    self.postMessage({type: 'failed', message: String(err && err.message || err)});
    return;
  }
  self.postMessage({type: 'ready'});
  const waiting = queue;
  queue = null;
  for (const data of waiting) handle(data);
}

function handle(data) {
  try {
    if (data.type === 'surface') newSurface(data);
    else if (data.type === 'ticks') ticks(data);
    else if (data.type === 'free') free(data.id);
  } catch (err) {
    self.postMessage({type: 'error', id: data.id, message: String(err && err.message || err)});
  }
}

// A surface of the same picture and maps as the page's: its drops go to a
// sink that is never read, in mode off, so that only the page's drops land.
function newSurface({id, rgba, width: w, height: h, wide, cur, old}) {
  const block = ex.malloc(w * h * 4);
  if (!block) throw new Error(`no memory for a ${w} × ${h} surface in the Worker`);
  new Uint8Array(ex.memory.buffer).set(rgba, block);
  const s = ex.pelluna_surface_new(block, w, h, wide ? 1 : 0, 1);
  ex.free(block);
  if (!s) throw new Error(`no memory for a ${w} × ${h} surface in the Worker`);
  const sink = ex.pelluna_spans_new(s);
  ex.pelluna_surface_set_mode(s, modeOff);
  heights(s, w, h, 0).set(cur);
  heights(s, w, h, 1).set(old);
  const canvas = new OffscreenCanvas(w, h);
  surfaces.set(id, {s, sink, w, h, canvas, context: canvas.getContext('2d', {alpha: false}),
                    image: null, gen: 0, unchanged: 0, done: 0});
}

function heights(s, w, h, old) {
  return new Int32Array(ex.memory.buffer, ex.pelluna_surface_heights(s, old), w * h);
}

// Runs of cells (y, xLeft, xRight, strength) into the current map, in order.
function writeSpans(t, spans) {
  if (!spans.length) return;
  const map = heights(t.s, t.w, t.h, 0);
  for (let i = 0; i + 3 < spans.length; i += 4) {
    const y = spans[i], l = Math.max(spans[i + 1], 0), r = Math.min(spans[i + 2], t.w - 1);
    if (y >= 0 && y < t.h && l <= r) map.fill(spans[i + 3], y * t.w + l, y * t.w + r + 1);
  }
}

// Each tick's drops, then the tick; with watch, whether it left the water
// as it was. With show, the frame goes back.
function ticks({id, list, gen, show}) {
  const t = surfaces.get(id);
  if (!t) return;
  if (gen !== t.gen) {
    t.gen = gen;
    t.unchanged = 0;
  }
  for (const {spans, watch} of list) {
    writeSpans(t, spans);
    ex.pelluna_surface_tick(t.s);
    ex.pelluna_spans_clear(t.sink);
    t.unchanged = watch && ex.pelluna_surface_unchanged(t.s) ? t.unchanged + 1 : 0;
  }
  t.done += list.length;
  if (!show) return;
  let bitmap = null;
  // The whole frame each time: a transferred canvas starts blank.
  if (ex.pelluna_surface_take_dirty(t.s, rect) || show.always) {
    t.context.putImageData(frameImage(t), 0, 0);
    bitmap = t.canvas.transferToImageBitmap();
  }
  self.postMessage({type: 'frame', id, seq: show.seq, gen, unchanged: t.unchanged, done: t.done, bitmap},
                   bitmap ? [bitmap] : []);
}

function frameImage(t) {
  const buffer = ex.memory.buffer;
  if (!t.image || t.image.data.buffer !== buffer) {
    const data = new Uint8ClampedArray(buffer, ex.pelluna_surface_rgba(t.s), t.w * t.h * 4);
    t.image = new ImageData(data, t.w, t.h);
  }
  return t.image;
}

function free(id) {
  const t = surfaces.get(id);
  if (!t) return;
  surfaces.delete(id);
  ex.pelluna_spans_free(t.sink);
  ex.pelluna_surface_free(t.s);
}
