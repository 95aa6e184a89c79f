// SPDX-License-Identifier: MIT
// Types of pelluna-element.mjs: the <pelluna-ripple> element.
import type {Ripple, RippleEngineChoice, RippleMode, RippleKernel} from './pelluna.js';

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
  /** The scale-to-area attribute: the presets scaled to the surface's area (RippleOptions.scaleToArea). */
  scaleToArea: boolean;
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
  /** The attribute trail: drops along the pointer's path. */
  trail: boolean;
  /** Attribute trail-spacing: an integer from 1 to 2147483647, default 8. */
  trailSpacing: number;
  /** Attribute trail-strength: an integer from -2147483648 to 2147483647, default 200. */
  trailStrength: number;
  /** Attribute engine, default 'auto'. */
  engine: RippleEngineChoice;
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
