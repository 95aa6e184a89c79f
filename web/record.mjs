// SPDX-License-Identifier: MIT
// A Ripple's recording, for pelluna-render --script: one piece per surface,
// taken from the engine when the surface ends (a resize, setPicture, a new
// kernel, destroy) or when the page asks for the script. The engine keeps
// each input as it enters; this side adds the surface's picture and says
// where the bounds stopped the recording. docs/script.md has the format.
import {MODES, fail} from './options.mjs';

export const SCRIPT_VERSION = 1;
// Bounds of one recording, over all its surfaces: inputs kept, and bytes of
// picture cells (3 a cell; the script holds them as an uncompressed PNG).
export const RECORD_MAX_EVENTS = 100000;
export const RECORD_MAX_PICTURE_BYTES = 64 * 1024 * 1024;
// A recording carried from one Ripple to the next (the element's rebuilds).
export const RECORDING = Symbol('pelluna.recording');

const KINDS = ['drop', 'mode', 'pause', 'play'];
const MODE_NAMES = Object.keys(MODES).sort((a, b) => MODES[a] - MODES[b]);
const EVENT_WORDS = 6;  // tick, kind, x, y, size, strength

export function newRecording() {
  return {pieces: [], events: 0, pictureBytes: 0, truncated: false, live: null};
}

// Starts recording a surface just made, before its first input, if the
// bounds leave room; otherwise the recording ends here, truncated.
export function recordSurface(rec, ex, surface, info) {
  const bytes = info.width * info.height * 3;
  if (rec.truncated || rec.events >= RECORD_MAX_EVENTS ||
      rec.pictureBytes + bytes > RECORD_MAX_PICTURE_BYTES) {
    rec.truncated = true;
    return;
  }
  rec.pictureBytes += bytes;
  ex.pelluna_surface_record(surface, RECORD_MAX_EVENTS - rec.events);
  rec.live = {surface, ...info};
}

// Keeps the piece of a surface about to be freed.
export function takeSurface(rec, ex, surface) {
  if (!rec.live || rec.live.surface !== surface) return;
  const piece = pieceOf(ex, rec.live);
  rec.pieces.push(piece);
  rec.events += piece.events.length;
  if (ex.pelluna_surface_record_stopped(surface)) rec.truncated = true;
  rec.live = null;
}

// The script as JSON text.
export function scriptText(rec, ex) {
  const surfaces = rec.pieces.slice();
  let truncated = rec.truncated;
  if (rec.live) {
    surfaces.push(pieceOf(ex, rec.live));
    if (ex.pelluna_surface_record_stopped(rec.live.surface)) truncated = true;
  }
  return JSON.stringify({format: 'pelluna-script', version: SCRIPT_VERSION, truncated, surfaces});
}

function pieceOf(ex, live) {
  const s = live.surface;
  const scratch = ex.malloc(48);  // the PNG's size, the digest, a preset
  if (!scratch) throw fail('no memory for the script');
  try {
    const modes = {};
    for (const name of MODE_NAMES) {
      ex.pelluna_surface_mode_preset(s, MODES[name], scratch + 36);
      const [rate, size, strength] = new Int32Array(ex.memory.buffer, scratch + 36, 3);
      modes[name] = {rate, size, strength};
    }
    ex.pelluna_surface_picture_sha256(s, scratch + 4);
    const sha256 = Array.from(new Uint8Array(ex.memory.buffer, scratch + 4, 32),
                              (b) => b.toString(16).padStart(2, '0')).join('');
    const png = ex.pelluna_surface_picture_png(s, scratch);
    if (!png) throw fail('no memory for the script\'s picture');
    const cb = new Uint32Array(ex.memory.buffer, scratch, 1)[0];
    const base64 = toBase64(new Uint8Array(ex.memory.buffer, png, cb));
    ex.free(png);
    return {width: live.width, height: live.height, kernel: live.kernel, random: ex.pelluna_surface_random_start(s) >>> 0,
            paused: live.paused, ticks: ex.pelluna_surface_recorded_ticks(s) >>> 0, modes,
            picture: {png: base64, sha256}, events: eventsOf(ex, s)};
  } finally {
    ex.free(scratch);
  }
}

function eventsOf(ex, s) {
  const n = ex.pelluna_surface_event_count(s) >>> 0;
  const words = n ? new Int32Array(ex.memory.buffer, ex.pelluna_surface_events(s), n * EVENT_WORDS) : [];
  const events = [];
  for (let i = 0; i < n; ++i) {
    const at = i * EVENT_WORDS, tick = words[at] >>> 0, type = KINDS[words[at + 1]];
    const x = words[at + 2], y = words[at + 3], size = words[at + 4], strength = words[at + 5];
    if (type === 'drop') events.push({tick, type, x, y, size, strength});
    else if (type === 'mode') events.push({tick, type, mode: MODE_NAMES[x]});
    else events.push({tick, type});
  }
  return events;
}

function toBase64(bytes) {
  let s = '';
  const CHUNK = 0x8000;
  for (let i = 0; i < bytes.length; i += CHUNK) {
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK));
  }
  return btoa(s);
}
