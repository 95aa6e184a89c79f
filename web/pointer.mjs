// SPDX-License-Identifier: MIT
// Pointer and touch on a surface. Mouse and pen: a left press drops, a
// right press moves to the next mode. Touch: a one-finger tap drops where it
// lifts, a two-finger tap moves to the next mode; while interactive, touches
// neither scroll nor zoom the page.

const TAP_MS = 500;  // a touch that lasts longer, or moves farther, is no tap
const TAP_MOVE = 10;

// Links, buttons and fields in a rippling background keep their own
// clicks, taps and focus: a press on them is no drop.
const CONTROLS = 'a[href], button, input, select, textarea, label, summary, [contenteditable], [tabindex]';

function onControl(ev) {
  const control = ev.target instanceof Element ? ev.target.closest(CONTROLS) : null;
  return control !== null && control !== ev.currentTarget && ev.currentTarget.contains(control);
}

// Where a viewport point falls on a width x height surface over box, in
// cells with their fractions, or null outside it. The box keeps its
// fractions, so no row is lost to rounding.
export function pointAt(box, width, height, clientX, clientY) {
  if (box.width <= 0 || box.height <= 0) return null;
  const x = (clientX - box.left) * width / box.width;
  const y = (clientY - box.top) * height / box.height;
  if (!(x >= 0 && y >= 0 && x < width && y < height)) return null;
  return [x, y];
}

// The cell under a viewport point, or null outside the surface.
export function cellAt(box, width, height, clientX, clientY) {
  const p = pointAt(box, width, height, clientX, clientY);
  return p && [Math.floor(p[0]), Math.floor(p[1])];
}

// Trails: a drop every `spacing` cells along each pointer's path, the path
// taken straight between its events, so a fast move leaves an even line.
// The drops wait in a short queue and come with the ticks, TRAIL_PER_TICK
// at most; of a longer burst the newest are kept.
export const TRAIL_PER_TICK = 4;
const TRAIL_QUEUE = 8 * TRAIL_PER_TICK;

export const newTrail = () => ({paths: new Map(), queue: []});

// Pointer id has moved to point p (cells with fractions), or off the surface (null).
export function trailTo(trail, id, p, spacing) {
  const path = trail.paths.get(id);
  if (!p) {
    trail.paths.delete(id);
  } else if (!path) {
    trail.paths.set(id, {last: p, due: spacing});  // the first drop one spacing in
  } else {
    const [x0, y0] = path.last, dx = p[0] - x0, dy = p[1] - y0, length = Math.hypot(dx, dy);
    let at = path.due;
    for (; at <= length; at += spacing) {
      trail.queue.push([Math.floor(x0 + dx * at / length), Math.floor(y0 + dy * at / length)]);
      if (trail.queue.length > TRAIL_QUEUE) trail.queue.shift();
    }
    path.due = at - length;
    path.last = p;
  }
}

// The drops of the next tick, taken from the queue.
export const trailTake = (trail) => trail.queue.splice(0, TRAIL_PER_TICK);

export function trailClear(trail) {
  trail.paths.clear();
  trail.queue.length = 0;
}

function mouseDown(ev, hooks) {
  if (ev.button === 2) {
    ev.preventDefault();
    hooks.nextMode();
  } else if (ev.button === 0) {
    const cell = hooks.cellAt(ev.clientX, ev.clientY);
    if (!cell) return;
    ev.preventDefault();
    hooks.drop(cell);
  }
}

function touchDown(ev, gesture) {
  const g = gesture || {start: ev.timeStamp, down: new Map(), most: 0, moved: false};
  g.down.set(ev.pointerId, [ev.clientX, ev.clientY]);
  g.most = Math.max(g.most, g.down.size);
  return g;
}

function touchMove(ev, g) {
  const at = g && g.down.get(ev.pointerId);
  if (!at) return;
  if (Math.abs(ev.clientX - at[0]) > TAP_MOVE || Math.abs(ev.clientY - at[1]) > TAP_MOVE) g.moved = true;
}

// The last finger lifted: a tap of one finger or two, or nothing.
function tapEnd(ev, g, hooks) {
  if (!hooks.interactive() || g.moved || ev.timeStamp - g.start > TAP_MS || g.most > 2) return;
  if (g.most === 2) {
    hooks.nextMode();
    return;
  }
  const cell = hooks.cellAt(ev.clientX, ev.clientY);
  if (cell) hooks.drop(cell);
}

// A mouse or pen that moves over the surface, and a finger that drags on it.
function trailMove(ev, hooks) {
  if (!hooks.trail()) return;
  const events = typeof ev.getCoalescedEvents === 'function' ? ev.getCoalescedEvents() : [];
  for (const e of events.length ? events : [ev]) hooks.trailTo(ev.pointerId, hooks.pointAt(e.clientX, e.clientY));
}

// Listens on el through on(el, type, handler, options), which keeps the
// listeners for removal. hooks: interactive(), cellAt(clientX, clientY),
// drop(cell), nextMode(), and for trails trail(), pointAt(clientX, clientY)
// and trailTo(pointerId, point or null).
export function listenPointer(el, on, hooks) {
  let gesture = null;  // the touches of the tap under way
  on(el, 'pointerdown', (ev) => {
    trailMove(ev, hooks);  // a finger's path starts where it lands
    if (!hooks.interactive() || onControl(ev)) return;
    if (ev.pointerType !== 'touch') mouseDown(ev, hooks);
    else gesture = touchDown(ev, gesture);
  });
  on(el, 'pointermove', (ev) => {
    touchMove(ev, gesture);
    trailMove(ev, hooks);
  });
  for (const type of ['pointerleave', 'pointercancel']) on(el, type, (ev) => hooks.trailTo(ev.pointerId, null));
  on(el, 'pointerup', (ev) => {
    if (ev.pointerType === 'touch') hooks.trailTo(ev.pointerId, null);
    const g = gesture;
    if (!g || !g.down.has(ev.pointerId)) return;
    touchMove(ev, g);
    g.down.delete(ev.pointerId);
    if (g.down.size > 0) return;
    gesture = null;
    tapEnd(ev, g, hooks);
  });
  on(el, 'pointercancel', () => { gesture = null; });
  on(el, 'contextmenu', (ev) => { if (hooks.interactive()) ev.preventDefault(); });
  const stop = (ev) => {
    if (hooks.interactive() && ev.cancelable && !onControl(ev)) ev.preventDefault();
  };
  on(el, 'touchstart', stop, {passive: false});
  on(el, 'touchmove', stop, {passive: false});
}
