// Types of pelluna-element.mjs: the <pelluna-ripple> element.
import type {Ripple, RippleMode, RippleKernel} from './pelluna.js';

export declare class PellunaRippleElement extends HTMLElement {
  static readonly observedAttributes: string[];
  /** The surface, once the picture has loaded; null before and after. */
  readonly ripple: Ripple | null;
  /** The surface for the present attributes once ready; null if it failed (see the 'error' event). */
  readonly ready: Promise<Ripple | null>;
  /** Attribute src. */
  src: string;
  /** Attribute mode, default 'rain'. */
  mode: RippleMode;
  /** Attribute kernel, default 'normal'. */
  kernel: RippleKernel;
  /** True unless the attribute static is present. */
  interactive: boolean;
  /** Attribute drop-size: an integer from -2147483648 to 2147483647, default 10. */
  dropSize: number;
  /** Attribute drop-strength: an integer from -2147483648 to 2147483647, default 500. */
  dropStrength: number;
  /** Attribute resolution: a finite number above 0; undefined for the device's. */
  resolution: number | undefined;
  /** Attribute paused. */
  paused: boolean;
}

declare global {
  interface HTMLElementTagNameMap {
    'pelluna-ripple': PellunaRippleElement;
  }
}
