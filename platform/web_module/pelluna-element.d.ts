// Types of pelluna-element.mjs: the <pelluna-ripple> element.
import type {Ripple, RippleMode, RippleKernel} from './pelluna.js';

export declare class PellunaRippleElement extends HTMLElement {
  static readonly observedAttributes: string[];
  /** The surface, once the picture has loaded; null before and after. */
  readonly ripple: Ripple | null;
  /** The surface for the present attributes once ready; null if it failed (see the 'error' event). */
  readonly ready: Promise<Ripple | null>;
  src: string;
  mode: RippleMode;
  kernel: RippleKernel;
  /** The scale-to-area attribute: the presets scaled to the surface's area (RippleOptions.scaleToArea). */
  scaleToArea: boolean;
  interactive: boolean;
  paused: boolean;
}

declare global {
  interface HTMLElementTagNameMap {
    'pelluna-ripple': PellunaRippleElement;
  }
}
