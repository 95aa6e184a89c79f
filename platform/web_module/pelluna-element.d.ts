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
  interactive: boolean;
  paused: boolean;
  /** The attribute trail: drops along the pointer's path. */
  trail: boolean;
  /** The attribute record: read when a surface is built; one recording spans the rebuilds. */
  record: boolean;
  /** The recording as JSON text; null before the first surface or without record. */
  script(): string | null;
}

declare global {
  interface HTMLElementTagNameMap {
    'pelluna-ripple': PellunaRippleElement;
  }
}
