// <pelluna-ripple src="..." mode="storm" kernel="wide" scale-to-area
// interactive paused>: a ripple surface over an image of its own. Changing
// an attribute takes effect: src loads the new picture, mode and paused
// apply at once, interactive switches input, and kernel and scale-to-area
// build a new surface.
import {Ripple} from './pelluna.mjs';

const STYLE = `:host { display: inline-block; position: relative; line-height: 0; }
:host([hidden]) { display: none; }
img { display: block; width: 100%; height: 100%; }`;

export class PellunaRippleElement extends HTMLElement {
  static get observedAttributes() {
    return ['src', 'mode', 'kernel', 'scale-to-area', 'interactive', 'paused'];
  }

  constructor() {
    super();
    const root = this.attachShadow({mode: 'open'});
    const style = document.createElement('style');
    style.textContent = STYLE;
    this._img = document.createElement('img');
    this._img.setAttribute('part', 'image');
    this._img.alt = '';
    root.append(style, this._img);
    this._ripple = null;
    this._generation = 0;  // a later build supersedes an earlier one still loading
    this._ready = Promise.resolve(null);
  }

  get ripple() { return this._ripple; }
  get ready() { return this._ready; }

  get src() { return this.getAttribute('src') || ''; }
  set src(v) { this.setAttribute('src', v); }
  get mode() { return this.getAttribute('mode') || 'rain'; }
  set mode(v) { this.setAttribute('mode', v); }
  get kernel() { return this.getAttribute('kernel') || 'normal'; }
  set kernel(v) { this.setAttribute('kernel', v); }
  get scaleToArea() { return this.hasAttribute('scale-to-area'); }
  set scaleToArea(on) { this.toggleAttribute('scale-to-area', !!on); }
  get interactive() { return this.hasAttribute('interactive'); }
  set interactive(on) { this.toggleAttribute('interactive', !!on); }
  get paused() { return this.hasAttribute('paused'); }
  set paused(on) { this.toggleAttribute('paused', !!on); }

  connectedCallback() {
    this._build();
  }

  disconnectedCallback() {
    this._generation++;
    this._drop();
  }

  attributeChangedCallback(name, before, after) {
    if (!this.isConnected || before === after) return;
    const r = this._ripple;
    if (!r || name === 'kernel' || name === 'scale-to-area') {
      this._build();
    } else if (name === 'src') {
      this._img.src = this.src;
      this._settle(r.setPicture(this.src).then(() => r));
    } else if (name === 'mode') {
      this._apply(() => r.setMode(this.mode));
    } else if (name === 'interactive') {
      r.interactive = this.interactive;
    } else if (name === 'paused') {
      if (this.paused) r.pause();
      else r.play();
    }
  }

  _drop() {
    if (this._ripple) this._ripple.destroy();
    this._ripple = null;
  }

  // A fresh surface for the present attributes, once the image has loaded.
  _build() {
    const generation = ++this._generation;
    this._drop();
    if (!this.src) {
      this._ready = Promise.resolve(null);
      return;
    }
    this._img.src = this.src;
    const attached = Ripple.attach(this._img, {mode: this.mode, kernel: this.kernel,
                                               scaleToArea: this.scaleToArea,
                                               interactive: this.interactive, paused: this.paused});
    this._settle(attached.then((r) => {
      if (generation !== this._generation) {
        r.destroy();
        return null;
      }
      this._ripple = r;
      return r;
    }));
  }

  // Errors become an 'error' event on the element, never an unhandled rejection.
  _settle(promise) {
    this._ready = promise.then((r) => {
      this.dispatchEvent(new CustomEvent('ready', {detail: {ripple: r}}));
      return r;
    }, (error) => {
      this.dispatchEvent(new CustomEvent('error', {detail: {error}}));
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

if (!customElements.get('pelluna-ripple')) customElements.define('pelluna-ripple', PellunaRippleElement);
