// SPDX-License-Identifier: MIT
// The page side of the web back end: the canvas, DOM input, the clock and
// the wait that hands control back to the browser. The C side reaches it
// only through the pelluna_web_* functions declared in web_internal.h.
//
// ?test in the page's address selects a virtual clock that only moves when
// a test calls pelluna.test.step(), so a scripted run draws exactly the
// frames the offline renderer writes for the same input.

mergeInto(LibraryManager.library, {
  $PELLUNA__postset: 'PELLUNA.init();',
  $PELLUNA: {
    // Input kinds and flags, as in web_internal.h; pelluna_web_layout checks
    // them, and the record's layout, against the C side at start-up.
    BUTTON_DOWN: 1, BUTTON_UP: 2, KEY_DOWN: 3, KEY_UP: 4,
    KEY_ALT: 1, KEY_REPEAT: 2,
    RECORD_WORDS: 5,    // a record: the words kind, x, y, code, flags, in this order
    layoutChecked: 0,   // words of the C side's layout table compared, 0 before
    queue: [],          // input not yet taken by the C side: [kind, x, y, code, flags]
    posted: [],         // test mode: every input posted, for the tests to read
    wake: null,         // ends the current wait, while the program waits
    virtual: false,     // test mode: the clock is virtual
    virtualNow: 0,      // test mode: milliseconds
    due: null,          // test mode: due time of the current wait, or null
    idleWaiters: [],    // test mode: resolved when the program next waits with no input
    presents: 0,        // frames put on the canvas
    image: null,        // ImageData over the C side's RGBA buffer
    canvas: null,
    context: null,      // the canvas's 2D context
    ratio: 0,           // devicePixelRatio the canvas was last fitted to
    touch: null,        // the touch gesture in progress
    pointer: null,      // the mouse pointer's last unrounded position, [x, y]
    listening: null,    // aborts every listener of this instance when the program ends

    init: function() {
      PELLUNA.virtual = /[?&]test(=|&|$)/.test(location.search);
      var canvas = PELLUNA.canvas = document.getElementById('canvas');
      PELLUNA.context = canvas.getContext('2d', {alpha: false});
      // A later instance on the same page (the page's restart) must not get
      // this one's input: everything listens until the program ends.
      PELLUNA.listening = new AbortController();
      var until = {signal: PELLUNA.listening.signal};
      var held = {signal: PELLUNA.listening.signal, passive: false};
      // Mouse events carry whole CSS pixels; the pointer events just before
      // them (pointermove also on a second button) carry the fractions.
      ['pointerdown', 'pointermove', 'pointerup'].forEach(function(type) {
        canvas.addEventListener(type, function(ev) {
          if (ev.pointerType === 'mouse') PELLUNA.pointer = [ev.clientX, ev.clientY];
        }, until);
      });
      canvas.addEventListener('mousedown', function(ev) { PELLUNA.onButton(ev, true); }, until);
      canvas.addEventListener('mouseup', function(ev) { PELLUNA.onButton(ev, false); }, until);
      canvas.addEventListener('contextmenu', function(ev) { ev.preventDefault(); }, until);
      canvas.addEventListener('touchstart', PELLUNA.onTouch, held);
      canvas.addEventListener('touchend', PELLUNA.onTouch, held);
      canvas.addEventListener('touchcancel', function(ev) { PELLUNA.touch = null; }, until);
      window.addEventListener('keydown', function(ev) { PELLUNA.onKey(ev, true); }, until);
      window.addEventListener('keyup', function(ev) { PELLUNA.onKey(ev, false); }, until);
      window.addEventListener('resize', PELLUNA.fit, until);
      window.pelluna = {test: PELLUNA.virtual ? PELLUNA.testApi() : null,
                        presents: function() { return PELLUNA.presents; },
                        layoutChecked: function() { return PELLUNA.layoutChecked; }};
    },

    // The C side's table (web_internal.h, WebInputLayout): the record's size
    // and its fields' offsets in bytes, then the kinds and the flags. A
    // mismatch would scramble every input, so the program does not start.
    checkLayout: function(words) {
      var ours = [4 * PELLUNA.RECORD_WORDS, 0, 4, 8, 12, 16,
                  PELLUNA.BUTTON_DOWN, PELLUNA.BUTTON_UP, PELLUNA.KEY_DOWN, PELLUNA.KEY_UP,
                  PELLUNA.KEY_ALT, PELLUNA.KEY_REPEAT];
      if (words.length === ours.length && words.every(function(w, i) { return w === ours[i]; })) {
        PELLUNA.layoutChecked = words.length;
        return;
      }
      abort('input record of the page [' + ours + '] differs from the program\'s [' + words + ']');
    },

    // The canvas on the screen at a whole number of device pixels per client
    // pixel (the nearest to the device's ratio that fits), drawn without
    // smoothing, so a phone's 3x screen shows sharp pixels. Where not even
    // one device pixel each fits, CSS scales it down (max-width), smoothed.
    fit: function() {
      var canvas = PELLUNA.canvas, ratio = window.devicePixelRatio || 1;
      if (!canvas.width || !canvas.height) return;
      var room = document.documentElement.clientWidth - 2 * (parseFloat(canvas.style.borderWidth) || 0);
      var k = Math.min(Math.max(1, Math.round(ratio)), Math.floor(room * ratio / canvas.width));
      canvas.style.width = k >= 1 ? canvas.width * k / ratio + 'px' : '';
      canvas.style.imageRendering = k >= 1 ? 'pixelated' : 'auto';
      if (PELLUNA.ratio !== ratio) {
        // A new ratio (zoom, another screen) is told by its own media query.
        PELLUNA.ratio = ratio;
        matchMedia('(resolution: ' + ratio + 'dppx)').addEventListener('change', PELLUNA.fit,
                                                                   {once: true, signal: PELLUNA.listening.signal});
      }
    },

    now: function() {
      return PELLUNA.virtual ? PELLUNA.virtualNow : Math.floor(performance.now());
    },

    post: function(kind, x, y, code, flags) {
      PELLUNA.queue.push([kind, x, y, code, flags]);
      if (PELLUNA.virtual) PELLUNA.posted.push([kind, x, y, code, flags]);
      if (PELLUNA.wake) Promise.resolve().then(PELLUNA.wake);
    },

    // Client pixel under a point in CSS pixels. The canvas may be scaled to
    // a fractional size, so its content box comes from the unrounded
    // rectangle less borders and padding (clientWidth and clientLeft are
    // rounded to whole pixels); a CSS scale transform scales all of it alike.
    clientPoint: function(clientX, clientY) {
      var canvas = PELLUNA.canvas, rect = canvas.getBoundingClientRect();
      var st = getComputedStyle(canvas);
      var px = function(name) { return parseFloat(st[name]) || 0; };
      var left = px('borderLeftWidth') + px('paddingLeft'), top = px('borderTopWidth') + px('paddingTop');
      var right = px('borderRightWidth') + px('paddingRight');
      var bottom = px('borderBottomWidth') + px('paddingBottom');
      var boxW = px('width'), boxH = px('height');  // layout sizes, before transforms
      if (st.boxSizing !== 'border-box') {
        boxW += left + right;
        boxH += top + bottom;
      }
      var cx = boxW - left - right, cy = boxH - top - bottom;
      if (!(cx > 0 && cy > 0 && rect.width > 0 && rect.height > 0)) return null;
      var x = Math.floor(((clientX - rect.left) * boxW / rect.width - left) * canvas.width / cx);
      var y = Math.floor(((clientY - rect.top) * boxH / rect.height - top) * canvas.height / cy);
      if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return null;
      return [x, y];
    },

    onButton: function(ev, down) {
      if (ev.button !== 0 && ev.button !== 2) return;
      var at = PELLUNA.pointer, x = ev.clientX, y = ev.clientY;
      if (at && Math.abs(at[0] - x) < 1 && Math.abs(at[1] - y) < 1) {
        x = at[0];
        y = at[1];
      }
      var p = PELLUNA.clientPoint(x, y);
      if (!p) return;
      ev.preventDefault();  // no text selection or drag on a click
      PELLUNA.post(down ? PELLUNA.BUTTON_DOWN : PELLUNA.BUTTON_UP, p[0], p[1], ev.button, 0);
    },

    // A tap with one finger is a left click where it lifts; a tap with two
    // fingers is a right click. A finger that moves far, a gesture that
    // lasts long or uses more fingers is no tap.
    onTouch: function(ev) {
      ev.preventDefault();  // no emulated mouse events, no scrolling or zoom
      var t = PELLUNA.touch;
      if (ev.type === 'touchstart' && ev.touches.length === ev.changedTouches.length)
        t = PELLUNA.touch = {start: performance.now(), fingers: 0, moved: false, at: {}};
      if (!t) return;
      t.fingers = Math.max(t.fingers, ev.touches.length);
      for (var i = 0; i < ev.changedTouches.length; ++i) {
        var f = ev.changedTouches[i], at = t.at[f.identifier];
        if (!at) t.at[f.identifier] = [f.clientX, f.clientY];
        else if (Math.abs(f.clientX - at[0]) > 10 || Math.abs(f.clientY - at[1]) > 10) t.moved = true;
      }
      if (ev.type === 'touchstart' || ev.touches.length > 0) return;
      PELLUNA.touch = null;
      if (t.moved || performance.now() - t.start > 500 || t.fingers > 2) return;
      var last = ev.changedTouches[0];
      var button = t.fingers === 2 ? 2 : 0;
      var p = button ? [0, 0] : PELLUNA.clientPoint(last.clientX, last.clientY);
      if (!p) return;
      PELLUNA.post(PELLUNA.BUTTON_DOWN, p[0], p[1], button, 0);
      PELLUNA.post(PELLUNA.BUTTON_UP, p[0], p[1], button, 0);
    },

    // keyCode carries the Windows virtual-key code for the keys that matter.
    onKey: function(ev, down) {
      var vk = ev.keyCode | 0;
      if (vk <= 0 || vk > 254) return;
      if (vk === 27) ev.preventDefault();  // Escape is the program's, not the browser's
      var flags = (ev.altKey || vk === 18 ? PELLUNA.KEY_ALT : 0) | (ev.repeat ? PELLUNA.KEY_REPEAT : 0);
      PELLUNA.post(down ? PELLUNA.KEY_DOWN : PELLUNA.KEY_UP, 0, 0, vk, flags);
    },

    // Waits until input arrives or, with a due time, until the clock reaches it.
    sleep: function(hasDue, due, wakeUp) {
      var timer = 0;
      var wake = function() {
        if (PELLUNA.wake !== wake) return;
        PELLUNA.wake = null;
        PELLUNA.due = null;
        clearTimeout(timer);
        wakeUp();
      };
      PELLUNA.wake = wake;
      if (PELLUNA.queue.length) {
        Promise.resolve().then(wake);
      } else if (PELLUNA.virtual) {
        PELLUNA.due = hasDue ? due : null;
        var waiters = PELLUNA.idleWaiters;
        PELLUNA.idleWaiters = [];
        waiters.forEach(function(resolve) { resolve(); });
      } else if (hasDue) {
        // The timeout ends no earlier than the due time on the clock (which
        // rounds down). A tab the browser throttled or froze gets one tick
        // when it runs again, never the ticks it missed: the next due time
        // counts from the tick taken.
        timer = setTimeout(wake, Math.max(0, (due - PELLUNA.now()) | 0));
      }
    },

    testApi: function() {
      var idle = function() {
        if (PELLUNA.wake && !PELLUNA.queue.length) return Promise.resolve();
        return new Promise(function(resolve) { PELLUNA.idleWaiters.push(resolve); });
      };
      return {
        idle: idle,
        now: function() { return PELLUNA.virtualNow; },
        // The input posted since the last call, as [kind, x, y, code, flags].
        posted: function() { return PELLUNA.posted.splice(0); },
        // Moves the clock to the next due time (or by ms) and resolves when
        // the program waits again; false if nothing was due.
        step: function(ms) {
          return idle().then(function() {
            var target = ms === undefined ? PELLUNA.due : PELLUNA.virtualNow + ms;
            if (target === null) return false;
            if (((target - PELLUNA.virtualNow) | 0) > 0) PELLUNA.virtualNow = target >>> 0;
            PELLUNA.wake();
            return idle().then(function() { return true; });
          });
        },
        // Hands the program n key releases it ignores, each in a wait of its
        // own: milliseconds per wait, that is Asyncify's unwind and rewind
        // around one message's dispatch.
        waitCost: function(n) {
          return idle().then(function() {
            var t0 = performance.now();
            for (var i = 0; i < n; ++i) {
              PELLUNA.queue.push([PELLUNA.KEY_UP, 0, 0, 0x41, 0]);
              PELLUNA.wake();  // runs the program until it waits again
            }
            return (performance.now() - t0) / n;
          });
        }
      };
    }
  },

  pelluna_web_now__deps: ['$PELLUNA'],
  pelluna_web_now: function() { return PELLUNA.now(); },

  pelluna_web_wait__deps: ['$PELLUNA'],
  pelluna_web_wait: function(hasDue, due) {
    return Asyncify.handleSleep(function(wakeUp) { PELLUNA.sleep(hasDue, due >>> 0, wakeUp); });
  },

  pelluna_web_next_input__deps: ['$PELLUNA'],
  pelluna_web_next_input: function(pInput) {
    var e = PELLUNA.queue.shift();
    if (!e) return 0;
    for (var i = 0; i < PELLUNA.RECORD_WORDS; ++i) HEAP32[(pInput >> 2) + i] = e[i];
    return 1;
  },

  pelluna_web_layout__deps: ['$PELLUNA'],
  pelluna_web_layout: function(p, n) {
    PELLUNA.checkLayout(Array.from(HEAP32.subarray(p >> 2, (p >> 2) + n)));
  },

  pelluna_web_screen: function(pcx, pcy) {
    HEAP32[pcx >> 2] = screen.width | 0;
    HEAP32[pcy >> 2] = screen.height | 0;
  },

  pelluna_web_canvas__deps: ['$PELLUNA'],
  pelluna_web_canvas: function(cx, cy, border, visible) {
    var canvas = PELLUNA.canvas;
    if (canvas.width !== cx) canvas.width = cx;  // a new size clears the canvas
    if (canvas.height !== cy) canvas.height = cy;
    canvas.style.borderWidth = border + 'px';
    canvas.style.visibility = visible ? 'visible' : 'hidden';
    PELLUNA.fit();
  },

  // GBK bytes to text; the browser's decoder knows the code page.
  $pelluna_gbk: function(p) {
    var end = p;
    while (HEAPU8[end]) ++end;
    return new TextDecoder('gbk').decode(HEAPU8.subarray(p, end));
  },

  pelluna_web_title__deps: ['$pelluna_gbk'],
  pelluna_web_title: function(p) { document.title = pelluna_gbk(p); },

  pelluna_web_alert__deps: ['$pelluna_gbk'],
  pelluna_web_alert: function(pText, pCaption) {
    alert(pelluna_gbk(pCaption) + '\n\n' + pelluna_gbk(pText));
  },

  // RGBA pixels of the whole client area at p; the rectangle has changed.
  pelluna_web_put__deps: ['$PELLUNA'],
  pelluna_web_put: function(p, cx, cy, x, y, w, h) {
    var img = PELLUNA.image;
    if (!img || img.data.buffer !== HEAPU8.buffer || img.data.byteOffset !== p ||
        img.width !== cx || img.height !== cy) {
      img = PELLUNA.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, p, cx * cy * 4), cx, cy);
    }
    PELLUNA.context.putImageData(img, 0, 0, x, y, w, h);
    PELLUNA.presents++;
  },

  // The program has returned: nothing left to control, and the page may
  // offer to start it again (in a fresh instance, as its window class is
  // registered for good in this one).
  pelluna_web_ended__deps: ['$PELLUNA'],
  pelluna_web_ended: function(code) {
    PELLUNA.listening.abort();
    var hint = document.getElementById('hint');
    if (hint) hint.style.display = 'none';
    document.getElementById('status').textContent = 'Pelluna ended (exit code ' + code + ')';
    if (typeof window.pellunaEnded === 'function') window.pellunaEnded(code);
  }
});
