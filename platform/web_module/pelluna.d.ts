// Types of pelluna.mjs: water ripples over a picture on a web page.

export type RippleMode = 'rain' | 'storm' | 'mover' | 'off';
export type RippleKernel = 'normal' | 'wide';
export type RipplePicture = string | URL | HTMLImageElement | ImageBitmap | ImageData;

/**
 * Every option is checked: a value of the wrong type is a TypeError naming
 * the option and what it takes, one out of its range a RangeError giving
 * the range. Options not named here are ignored.
 */
export interface RippleOptions {
  /** The picture; by default the target's own image (its src, drawing or CSS background). */
  picture?: RipplePicture;
  /** The automatic disturbance, default 'rain'. */
  mode?: RippleMode;
  /** The wave kernel, default 'normal'. */
  kernel?: RippleKernel;
  /** Pointer and touch make drops, a two-finger tap or right click the next mode; default true. */
  interactive?: boolean;
  /** Diameter in cells of a drop made by pointer or touch: an integer from -2147483648 to 2147483647, default 10. */
  dropSize?: number;
  /** Height of such a drop: an integer from -2147483648 to 2147483647, default 500. */
  dropStrength?: number;
  /**
   * Surface cells per CSS pixel: a finite number above 0; default
   * devicePixelRatio, lowered to stay within a million cells.
   */
  resolution?: number;
  /** Start paused, default false (always paused under prefers-reduced-motion: reduce). */
  paused?: boolean;
  /**
   * Cancels the attach while it is under way, and the picture's load: the
   * promise rejects with the signal's reason and the target is left as it
   * was. Once attach has resolved, the signal does nothing.
   */
  signal?: AbortSignal;
}

export interface RippleDropDetail {
  x: number;
  y: number;
  size: number;
  strength: number;
}

export interface RippleEventMap {
  modechange: CustomEvent<{mode: RippleMode}>;
  pause: CustomEvent<undefined>;
  play: CustomEvent<undefined>;
  drop: CustomEvent<RippleDropDetail>;
  resize: CustomEvent<{width: number; height: number}>;
  picturechange: CustomEvent<undefined>;
  /** A new surface for a resized target could not be made. */
  error: CustomEvent<{error: Error}>;
  destroy: CustomEvent<undefined>;
}

export interface RippleStats {
  /** Bytes of the wasm heap in use. */
  heapBytes: number;
  /** Size of the wasm memory. */
  memoryBytes: number;
  /** Ripples attached and not destroyed. */
  surfaces: number;
  /** Whether the wasm SIMD build runs. */
  simd: boolean;
}

export declare class Ripple extends EventTarget {
  /**
   * Attaches a surface to an <img>, a <canvas> or an element with a CSS
   * background-image; one at a time to each target (a second attach
   * rejects). A target out of the document or with no size resolves at
   * once with width and height 0 and runs no ticks: its surface comes with
   * the first size a ResizeObserver reports while it is in the document
   * (a 'resize' event). A failed attach leaves the target as it was.
   */
  static attach(target: Element, options?: RippleOptions): Promise<Ripple>;
  /** The shared engine's memory figures. */
  static stats(): Promise<RippleStats>;

  private constructor();

  /** Surface width in cells; 0 until the target has room for a surface. */
  readonly width: number;
  /** Surface height in cells; 0 until the target has room for a surface. */
  readonly height: number;
  readonly mode: RippleMode;
  readonly paused: boolean;
  /** The canvas the ripple draws into. */
  readonly canvas: HTMLCanvasElement;
  /** Ticks run since attach. */
  readonly ticks: number;
  interactive: boolean;

  /**
   * A drop at (x, y), finite CSS pixels of the target's content box whose
   * cell is within -2147483648 to 2147483647; size (default 10) and
   * strength (default 500) integers from -2147483648 to 2147483647.
   */
  drop(x: number, y: number, size?: number, strength?: number): void;
  /** Directly to mode with its preset ('mover' draws its position now). */
  setMode(mode: RippleMode): void;
  pause(): void;
  play(): void;
  /** While paused: runs n ticks now (default 1). */
  step(n?: number): void;
  /**
   * A new picture; the water starts still. A later call wins: this one then
   * rejects with a DOMException named 'AbortError'.
   */
  setPicture(src: RipplePicture): Promise<void>;
  /**
   * Removes everything the library added to the page, gives a <canvas>
   * target back its size, inline styles and pixels, and frees the surface.
   */
  destroy(): void;

  addEventListener<K extends keyof RippleEventMap>(
      type: K, listener: (this: Ripple, ev: RippleEventMap[K]) => unknown,
      options?: boolean | AddEventListenerOptions): void;
  addEventListener(type: string, listener: EventListenerOrEventListenerObject | null,
                   options?: boolean | AddEventListenerOptions): void;
  removeEventListener<K extends keyof RippleEventMap>(
      type: K, listener: (this: Ripple, ev: RippleEventMap[K]) => unknown,
      options?: boolean | EventListenerOptions): void;
  removeEventListener(type: string, listener: EventListenerOrEventListenerObject | null,
                      options?: boolean | EventListenerOptions): void;
}
