// SPDX-License-Identifier: MIT
// <pelluna-ripple src="..." mode="storm" kernel="wide" drop-size="20" static paused>:
// a ripple surface over an image of its own, with attach()'s defaults and
// an attribute for each of its options (a boolean one switches on what is
// off by default: static stops the pointer). Changing an attribute takes
// effect: src loads the new picture, mode, paused, static and trail apply
// at once, record is read when the surface is built, any other builds a
// new surface.
import {Ripple} from './pelluna.mjs';
import {ATTRIBUTES, abortError, optionFromAttribute} from './options.mjs';
import {RECORDING} from './record.mjs';

const STYLE = `:host { display: inline-block; position: relative; line-height: 0; }
:host([hidden]) { display: none; }
img { display: block; width: 100%; height: 100%; }`;

// A constructed style sheet, which a Content-Security-Policy without
// style-src 'unsafe-inline' still applies; a <style> where there is none.
function adoptStyle(root) {
  if ('adoptedStyleSheets' in root && typeof CSSStyleSheet.prototype.replaceSync === 'function') {
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(STYLE);
    root.adoptedStyleSheets = [sheet];
    return;
  }
  const style = document.createElement('style');
  style.textContent = STYLE;
  root.prepend(style);
}

const isAbort = (error) => error instanceof DOMException && error.name === 'AbortError';

export class PellunaRippleElement extends HTMLElement {
  static get observedAttributes() {
    return ['src', ...ATTRIBUTES.filter((o) => o.observed !== false).map((o) => o.attribute)];
  }

  constructor() {
    super();
    const root = this.attachShadow({mode: 'open'});
    this._img = document.createElement('img');
    this._img.setAttribute('part', 'image');
    this._img.alt = '';
    root.append(this._img);
    adoptStyle(root);
    this._ripple = null;
    this._generation = 0;  // a later build supersedes an earlier one still loading
    this._attaching = null;  // the AbortController of the attach under way
    this._recording = null;  // the last surface's, for the next
    this._settled = Promise.resolve();  // the last attach, settled and cleaned up
    this._ready = Promise.resolve(null);
  }

  get ripple() { return this._ripple; }
  get ready() { return this._ready; }

  get src() { return this.getAttribute('src') || ''; }
  set src(v) { this.setAttribute('src', v); }

  // The recording as JSON text, or null before the first surface or without record.
  script() {
    return this._ripple && this.record ? this._ripple.script() : null;
  }

  connectedCallback() {
    this._build();
  }

  disconnectedCallback() {
    this._generation++;
    this._abortAttach();
    this._drop();
  }

  attributeChangedCallback(name, before, after) {
    if (!this.isConnected || before === after) return;
    const r = this._ripple;
    const o = ATTRIBUTES.find((a) => a.attribute === name);
    if (!r) {
      this._build();
    } else if (name === 'src') {
      this._img.src = this.src;
      this._settle(r.setPicture(this.src).then(() => r));
    } else if (o.name === 'mode') {
      this._apply(() => r.setMode(this._option(o)));
    } else if (o.name === 'interactive' || o.name === 'trail') {
      r[o.name] = this._option(o);
    } else if (o.name === 'paused') {
      if (this._option(o)) r.pause();
      else r.play();
    } else {
      this._build();
    }
  }

  // The option's value from its attribute; its default where there is none.
  _option(o) {
    const v = optionFromAttribute(o, this.getAttribute(o.attribute));
    return v === undefined ? o.default : v;
  }

  _options() {
    const options = {};
    for (const o of ATTRIBUTES) options[o.name] = this._option(o);
    return options;
  }

  _drop() {
    if (this._ripple) this._ripple.destroy();
    this._ripple = null;
  }

  _abortAttach() {
    if (this._attaching) this._attaching.abort(abortError('the element was changed before it attached'));
    this._attaching = null;
  }

  // A fresh surface for the present attributes, once the image has loaded;
  // the attach under way, if any, is aborted and settled first.
  _build() {
    const generation = ++this._generation;
    // One recording spans the element's rebuilds.
    const recording = this._ripple && this._ripple._recording;
    if (recording) this._recording = recording;
    this._drop();
    this._abortAttach();
    if (!this.src) {
      this._ready = Promise.resolve(null);
      return;
    }
    this._img.src = this.src;
    const abort = this._attaching = new AbortController();
    const options = {...this._options(), signal: abort.signal, [RECORDING]: this._recording || undefined};
    const attached = this._settled.then(() => Ripple.attach(this._img, options)).then((r) => {
      if (generation !== this._generation) {
        r.destroy();
        return null;
      }
      if (this._attaching === abort) this._attaching = null;
      this._ripple = r;
      return r;
    });
    this._settled = attached.then(() => {}, () => {});
    this._settle(attached);
  }

  // Errors become an 'error' event on the element, never an unhandled
  // rejection; its own calls that a later one superseded are no error.
  _settle(promise) {
    this._ready = promise.then((r) => {
      if (r) this.dispatchEvent(new CustomEvent('ready', {detail: {ripple: r}}));
      return r;
    }, (error) => {
      if (!isAbort(error)) this.dispatchEvent(new CustomEvent('error', {detail: {error}}));
      return null;
    });
  }

  _apply(change) {
    try {
      change();
    } catch (error) {
      this.dispatchEvent(new CustomEvent('error', {detail: {error}}));
    }
  }
}

// A property for each attribute's option, as its value reads: el.dropSize = 20.
for (const o of ATTRIBUTES) {
  Object.defineProperty(PellunaRippleElement.prototype, o.name, {
    configurable: true,
    get() {
      return this._option(o);
    },
    set(v) {
      if (o.type === 'boolean') this.toggleAttribute(o.attribute, v !== o.default);
      else if (v === undefined || v === null) this.removeAttribute(o.attribute);
      else this.setAttribute(o.attribute, String(v));
    },
  });
}

if (!customElements.get('pelluna-ripple')) customElements.define('pelluna-ripple', PellunaRippleElement);
