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

// The cell under a viewport point of a width x height surface over box, or
// null outside it. The box keeps its fractions, so no row is lost to rounding.
export function cellAt(box, width, height, clientX, clientY) {
  if (box.width <= 0 || box.height <= 0) return null;
  const x = Math.floor((clientX - box.left) * width / box.width);
  const y = Math.floor((clientY - box.top) * height / box.height);
  if (x < 0 || y < 0 || x >= width || y >= height) return null;
  return [x, y];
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

// Listens on el through on(el, type, handler, options), which keeps the
// listeners for removal. hooks: interactive(), cellAt(clientX, clientY),
// drop(cell), nextMode().
export function listenPointer(el, on, hooks) {
  let gesture = null;  // the touches of the tap under way
  on(el, 'pointerdown', (ev) => {
    if (!hooks.interactive() || onControl(ev)) return;
    if (ev.pointerType !== 'touch') mouseDown(ev, hooks);
    else gesture = touchDown(ev, gesture);
  });
  on(el, 'pointermove', (ev) => touchMove(ev, gesture));
  on(el, 'pointerup', (ev) => {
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
