// SPDX-License-Identifier: MIT
// The GPU engine: the wave step and the refraction render in WebGL2 integer
// shaders, on the same values as the wasm engine, exactly. The wasm surface
// still decides every drop (clicks, drop(), the automatic modes, with its
// own random state) and hands them over as runs of cells; this file writes
// them, steps and renders. One WebGL2 context serves every surface on the
// page, so the browser's limit of live contexts never drops one.
import * as shaders from './gpu_shaders.mjs';

const SPAN_INTS = 4;  // y, xLeft, xRight, strength

// The most cells of a surface a page may ask for on the GPU (with an
// explicit resolution): 4 Mi cells, 2048 x 2048, take 80 MiB of textures
// (three R32I maps and two RGBA8UI pictures) and, for the wasm surface that
// decides the drops, about 90 MiB of wasm memory. Each side must also fit
// the GPU's texture limit.
export const GPU_MAX_CELLS = 4194304;

function compile(gl, type, source) {
  const shader = gl.createShader(type);
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS) && !gl.isContextLost()) {
    throw new Error(`a GPU shader did not compile: ${gl.getShaderInfoLog(shader)}`);
  }
  return shader;
}

function program(gl, vertex, fragment, uniforms) {
  const p = gl.createProgram();
  gl.attachShader(p, compile(gl, gl.VERTEX_SHADER, vertex));
  gl.attachShader(p, compile(gl, gl.FRAGMENT_SHADER, fragment));
  gl.linkProgram(p);
  if (!gl.getProgramParameter(p, gl.LINK_STATUS) && !gl.isContextLost()) {
    throw new Error(`a GPU program did not link: ${gl.getProgramInfoLog(p)}`);
  }
  const u = {};
  for (const name of uniforms) u[name] = gl.getUniformLocation(p, name);
  return {p, u};
}

// The shared context on an OffscreenCanvas, or on a canvas of the page's own
// where an OffscreenCanvas gives no WebGL2 (WebKit has OffscreenCanvas but
// WebGL only on a page's canvas). {canvas, gl}; gl is null where WebGL2 is
// missing or switched off.
function makeContext(attributes) {
  if (typeof OffscreenCanvas !== 'undefined') {
    const canvas = new OffscreenCanvas(1, 1);
    const gl = canvas.getContext('webgl2', attributes);
    if (gl || typeof document === 'undefined') return {canvas, gl};
  }
  const canvas = document.createElement('canvas');
  return {canvas, gl: canvas.getContext('webgl2', attributes)};
}

// Renderers that draw on the CPU. Browsers should refuse them under
// failIfMajorPerformanceCaveat, but headless Chromium hands out SwiftShader
// all the same, so their names are checked too.
const SOFTWARE = /swiftshader|llvmpipe|softpipe|software|basic render/i;

function isSoftware(gl) {
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  return SOFTWARE.test(String(name));
}

// The page's one context and programs, or null where WebGL2 is missing (or,
// with failIfMajorPerformanceCaveat, where it would run in software).
// options.fragments replaces shader sources by name, for tests only.
export function createGpu(options = {}) {
  const {canvas, gl} = makeContext({
    alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
    preserveDrawingBuffer: false, powerPreference: 'high-performance',
    failIfMajorPerformanceCaveat: !!options.failIfMajorPerformanceCaveat,
  });
  if (!gl || (options.failIfMajorPerformanceCaveat && isSoftware(gl))) return null;
  const src = {...shaders, ...(options.fragments || {})};
  const gpu = {
    gl, canvas,
    step: program(gl, src.FULL_VERTEX, src.STEP_FRAGMENT, ['uCur', 'uOld', 'uSize', 'uWide']),
    render: program(gl, src.FULL_VERTEX, src.RENDER_FRAGMENT, ['uCur', 'uPicture', 'uSize']),
    span: program(gl, src.SPAN_VERTEX, src.SPAN_FRAGMENT, ['uSize']),
    show: program(gl, src.FULL_VERTEX, src.SHOW_FRAGMENT, ['uFrame', 'uOrigin', 'uHeight']),
    changed: program(gl, src.FULL_VERTEX, src.CHANGED_FRAGMENT, ['uCur', 'uOld']),
    empty: gl.createVertexArray(),
    spanArray: gl.createVertexArray(),
    spanBuffer: gl.createBuffer(),
  };
  gl.bindVertexArray(gpu.spanArray);
  gl.bindBuffer(gl.ARRAY_BUFFER, gpu.spanBuffer);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribIPointer(0, SPAN_INTS, gl.INT, SPAN_INTS * 4, 0);
  gl.vertexAttribDivisor(0, 1);
  gl.bindVertexArray(null);
  return gpu;
}

// A texture of w x h integer texels with its own framebuffer.
function target(gl, internal, format, type, w, h, data) {
  const texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  // Integer textures are complete only with nearest filtering.
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  gl.texImage2D(gl.TEXTURE_2D, 0, internal, w, h, 0, format, type, data);
  const framebuffer = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  return {texture, framebuffer};
}

// BGR rows of stride bytes (the engine's layout) as RGBA, alpha 255.
function rgbaFromBgr(bytes, w, h, stride) {
  const out = new Uint8Array(w * h * 4);
  for (let y = 0; y < h; ++y) {
    for (let x = 0, i = y * stride, o = y * w * 4; x < w; ++x, i += 3, o += 4) {
      out[o] = bytes[i + 2];
      out[o + 1] = bytes[i + 1];
      out[o + 2] = bytes[i];
      out[o + 3] = 255;
    }
  }
  return out;
}

function bindTextures(gl, list) {
  list.forEach((texture, unit) => {
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, texture);
  });
}

// The GPU side of wasm surface s (engine {ex, bytes} from engine.mjs), made
// from the surface's present state: both maps, the frame and the picture.
// From now on the surface's drops come here as runs instead of into its map.
export function gpuSurface(gpu, engine, s) {
  const {gl} = gpu;
  const {ex} = engine;
  const w = ex.pelluna_surface_width(s), h = ex.pelluna_surface_height(s);
  const most = gl.getParameter(gl.MAX_TEXTURE_SIZE);
  if (w > most || h > most) throw new Error(`a ${w} × ${h} surface is past the GPU's ${most} a side`);
  const stride = ex.pelluna_surface_stride(s);
  const buffer = () => ex.memory.buffer;
  const map = (old) => new Int32Array(buffer(), ex.pelluna_surface_heights(s, old), w * h).slice();
  const bgr = (ptr) => new Uint8Array(buffer(), ptr, stride * h);
  const wide = ex.pelluna_surface_wide(s) !== 0;
  const maps = [map(0), map(1), null].map((data) =>
    target(gl, gl.R32I, gl.RED_INTEGER, gl.INT, w, h, data || new Int32Array(w * h)));
  const frame = target(gl, gl.RGBA8UI, gl.RGBA_INTEGER, gl.UNSIGNED_BYTE, w, h,
                       rgbaFromBgr(bgr(ex.pelluna_surface_frame(s)), w, h, stride));
  const picture = target(gl, gl.RGBA8UI, gl.RGBA_INTEGER, gl.UNSIGNED_BYTE, w, h,
                         rgbaFromBgr(bgr(ex.pelluna_surface_picture(s)), w, h, stride));
  const spans = ex.pelluna_spans_new(s);
  if (!spans) throw new Error('the engine ran out of memory');
  let cur = 0, old = 1;
  const queries = [];  // one a watched tick, oldest first, answered a frame or so late
  let unchanged = 0;   // ticks in a row, as far as answered, that left the maps alone

  // The drops since the last flush, written into the current map in order.
  function flush() {
    if (ex.pelluna_spans_lost(spans)) throw new Error('the engine ran out of memory for drops');
    const n = ex.pelluna_spans_count(spans);
    if (n === 0) return;
    const data = new Int32Array(buffer(), ex.pelluna_spans_data(spans), n * SPAN_INTS);
    gl.bindFramebuffer(gl.FRAMEBUFFER, maps[cur].framebuffer);
    gl.viewport(0, 0, w, h);
    gl.useProgram(gpu.span.p);
    gl.uniform2f(gpu.span.u.uSize, w, h);
    gl.bindVertexArray(gpu.spanArray);
    gl.bindBuffer(gl.ARRAY_BUFFER, gpu.spanBuffer);
    gl.bufferData(gl.ARRAY_BUFFER, data, gl.STREAM_DRAW);
    gl.drawArraysInstanced(gl.TRIANGLES, 0, 6, n);
    ex.pelluna_spans_clear(spans);
  }

  function step() {
    const next = 3 - cur - old;
    gl.bindFramebuffer(gl.FRAMEBUFFER, maps[next].framebuffer);
    gl.viewport(0, 0, w, h);
    gl.useProgram(gpu.step.p);
    bindTextures(gl, [maps[cur].texture, maps[old].texture]);
    gl.uniform1i(gpu.step.u.uCur, 0);
    gl.uniform1i(gpu.step.u.uOld, 1);
    gl.uniform2i(gpu.step.u.uSize, w, h);
    gl.uniform1i(gpu.step.u.uWide, wide ? 1 : 0);
    gl.bindVertexArray(gpu.empty);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    old = cur;
    cur = next;
  }

  function render() {
    gl.bindFramebuffer(gl.FRAMEBUFFER, frame.framebuffer);
    gl.viewport(0, 0, w, h);
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(1, 1, w - 2, h - 2);  // the ring keeps the picture's own pixels
    gl.useProgram(gpu.render.p);
    bindTextures(gl, [maps[cur].texture, picture.texture]);
    gl.uniform1i(gpu.render.u.uCur, 0);
    gl.uniform1i(gpu.render.u.uPicture, 1);
    gl.uniform2i(gpu.render.u.uSize, w, h);
    gl.bindVertexArray(gpu.empty);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    gl.disable(gl.SCISSOR_TEST);
  }

  // Asks whether the step just made changed any cell.
  function watch() {
    const query = gl.createQuery();
    gl.bindFramebuffer(gl.FRAMEBUFFER, frame.framebuffer);
    gl.viewport(0, 0, w, h);
    gl.colorMask(false, false, false, false);
    gl.useProgram(gpu.changed.p);
    bindTextures(gl, [maps[cur].texture, maps[old].texture]);
    gl.uniform1i(gpu.changed.u.uCur, 0);
    gl.uniform1i(gpu.changed.u.uOld, 1);
    gl.beginQuery(gl.ANY_SAMPLES_PASSED, query);
    gl.bindVertexArray(gpu.empty);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    gl.endQuery(gl.ANY_SAMPLES_PASSED);
    gl.colorMask(true, true, true, true);
    queries.push(query);
  }

  function forgetQueries() {
    for (const q of queries.splice(0)) gl.deleteQuery(q);
    unchanged = 0;
  }

  function read(fb, type, Array) {
    const out = new Array(w * h * 4);
    gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
    gl.readPixels(0, 0, w, h, gl.RGBA_INTEGER, type, out);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    return out;
  }

  return {
    width: w, height: h,
    // One tick: the drops so far, the step, the render; then this tick's
    // automatic drops, decided by the wasm surface, wait for the next one.
    // With watchStill, the tick also asks whether its step changed the maps.
    tick(watchStill) {
      flush();
      step();
      if (watchStill) watch();
      render();
      ex.pelluna_surface_tick_drops(s);
    },
    // Watched ticks in a row that left both maps as they were, from the
    // answers that have come so far; a drop or a mode change calls
    // forgetStill, since older answers say nothing about the water after it.
    unchangedTicks() {
      while (queries.length && gl.getQueryParameter(queries[0], gl.QUERY_RESULT_AVAILABLE)) {
        const q = queries.shift();
        unchanged = gl.getQueryParameter(q, gl.QUERY_RESULT) ? 0 : unchanged + 1;
        gl.deleteQuery(q);
      }
      return unchanged;
    },
    forgetStill: forgetQueries,
    // The frame onto a 2D context at (0, 0), through the shared canvas.
    show(ctx) {
      const c = gpu.canvas;
      if (c.width < w || c.height < h) {
        c.width = Math.max(c.width, w);
        c.height = Math.max(c.height, h);
      }
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.viewport(0, c.height - h, w, h);
      gl.useProgram(gpu.show.p);
      bindTextures(gl, [frame.texture]);
      gl.uniform1i(gpu.show.u.uFrame, 0);
      gl.uniform2i(gpu.show.u.uOrigin, 0, c.height - h);
      gl.uniform1i(gpu.show.u.uHeight, h);
      gl.bindVertexArray(gpu.empty);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
      ctx.drawImage(c, 0, 0, w, h, 0, 0, w, h);
    },
    // The frame as RGBA bytes, row 0 first (a readback: for tests and the
    // self-test, never per frame).
    readFrame() {
      const u32 = read(frame.framebuffer, gl.UNSIGNED_INT, Uint32Array);
      return Uint8Array.from(u32);
    },
    // The current (old false) or previous map, after the pending drops.
    readHeights(previous) {
      flush();
      const rgba = read(maps[previous ? old : cur].framebuffer, gl.INT, Int32Array);
      const out = new Int32Array(w * h);
      for (let i = 0; i < w * h; ++i) out[i] = rgba[4 * i];
      return out;
    },
    destroy() {
      ex.pelluna_spans_free(spans);
      if (gl.isContextLost()) return;
      forgetQueries();
      for (const t of [...maps, frame, picture]) {
        gl.deleteFramebuffer(t.framebuffer);
        gl.deleteTexture(t.texture);
      }
    },
  };
}

// -- the page's choice of GPU

// The self-test's surfaces: small, with drops on edges and corners, sums
// that wrap 32 bits and negative edge sums, both kernels, a few ticks.
const SELF_TEST = [
  {w: 13, h: 9, wide: 0, drops: [[6, 4, 6, 2147483647], [0, 0, 3, -2147483648], [12, 8, 4, -700],
                                [12, 0, 2, 1 << 30], [0, 8, 3, 900]]},
  {w: 17, h: 11, wide: 1, drops: [[8, 5, 8, 2147483647], [3, 3, 4, -2147483648], [16, 10, 6, 800]]},
];
const SELF_TEST_TICKS = 5;

function testSurface(ex, w, h, wide) {
  const ptr = ex.malloc(w * h * 4);
  if (!ptr) return 0;
  const px = new Uint8Array(ex.memory.buffer, ptr, w * h * 4);
  for (let i = 0; i < w * h * 4; ++i) px[i] = (i * 37 + (i >> 2) * 11) & 255;
  const s = ex.pelluna_surface_new(ptr, w, h, wide, 1);
  ex.free(ptr);
  return s;
}

function sameFrame(ex, s, w, h, frame) {
  const stride = ex.pelluna_surface_stride(s);
  const cpu = new Uint8Array(ex.memory.buffer, ex.pelluna_surface_frame(s), stride * h);
  return rgbaFromBgr(cpu, w, h, stride).every((v, i) => v === frame[i]);
}

function sameMap(ex, s, w, h, old, map) {
  const cpu = new Int32Array(ex.memory.buffer, ex.pelluna_surface_heights(s, old), w * h);
  return cpu.every((v, i) => v === map[i]);
}

// True if this GPU computes what the wasm engine does on the self-test.
function passesSelfTest(gpu, engine) {
  const {ex} = engine;
  for (const c of SELF_TEST) {
    const cpu = testSurface(ex, c.w, c.h, c.wide), gs = testSurface(ex, c.w, c.h, c.wide);
    let g = null, ok = !!(cpu && gs);
    try {
      if (ok) g = gpuSurface(gpu, engine, gs);
      for (let t = 0; ok && t < SELF_TEST_TICKS; ++t) {
        for (const [x, y, size, strength] of c.drops) {
          ex.pelluna_surface_drop(cpu, x + t, y, size, strength);
          ex.pelluna_surface_drop(gs, x + t, y, size, strength);
        }
        ex.pelluna_surface_tick(cpu);
        g.tick();
      }
      ok = ok && sameMap(ex, cpu, c.w, c.h, 0, g.readHeights(false)) &&
          sameMap(ex, cpu, c.w, c.h, 1, g.readHeights(true)) &&
          sameFrame(ex, cpu, c.w, c.h, g.readFrame()) && !gpu.gl.isContextLost();
    } catch (err) {
      ok = false;
    } finally {
      if (g) g.destroy();
      if (cpu) ex.pelluna_surface_free(cpu);
      if (gs) ex.pelluna_surface_free(gs);
    }
    if (!ok) return false;
  }
  return true;
}

// Test switches, never used by the module itself: shader sources replaced
// to break the GPU on purpose (an empty object mends it), and the loss of
// every context the page holds.
const testFaults = {};
export function breakGpuForTest(fragments) {
  for (const name of Object.keys(testFaults)) delete testFaults[name];
  Object.assign(testFaults, fragments);
  slots.clear();
}

export function loseGpuForTest() {
  for (const gpu of slots.values()) {
    if (gpu) gpu.gl.getExtension('WEBGL_lose_context').loseContext();
  }
}

// The page's contexts by strictness: one in practice, since 'auto' asks
// first and 'gpu' takes a strict context that passed.
const slots = new Map();

// A GPU that passed the self-test, or null: strict refuses a software or
// blocklisted one (failIfMajorPerformanceCaveat). onLost(gpu) runs once
// when the browser takes the context away.
export function acquireGpu(engine, strict) {
  for (const [isStrict, gpu] of slots) {
    if ((isStrict || !strict) && gpu && !gpu.lost) return gpu;
  }
  if (slots.has(strict) && slots.get(strict) === null) return null;
  let gpu = null;
  try {
    gpu = createGpu({failIfMajorPerformanceCaveat: strict, fragments: testFaults});
    if (gpu && !passesSelfTest(gpu, engine)) gpu = null;
  } catch (err) {
    gpu = null;
  }
  if (gpu) {
    gpu.lost = false;
    gpu.users = new Set();
    gpu.canvas.addEventListener('webglcontextlost', (event) => {
      event.preventDefault();
      gpu.lost = true;
      slots.delete(strict);
      for (const onLost of [...gpu.users]) onLost();
      gpu.users.clear();
    });
  }
  slots.set(strict, gpu);
  return gpu;
}
