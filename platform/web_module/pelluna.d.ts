// Types of pelluna.mjs: water ripples over a picture on a web page.

export type RippleMode = 'rain' | 'storm' | 'mover' | 'off';
export type RippleKernel = 'normal' | 'wide';
export type RipplePicture = string | URL | HTMLImageElement | ImageBitmap | ImageData;

export interface RippleOptions {
  /** The picture; by default the target's own image (its src, drawing or CSS background). */
  picture?: RipplePicture;
  /** The automatic disturbance, default 'rain'. */
  mode?: RippleMode;
  /** The wave kernel, default 'normal'. */
  kernel?: RippleKernel;
  /**
   * Scale the modes' presets from a 320 × 224 picture to the surface's area, so a big surface
   * looks like a small one: storm's drops a tick by the area, every mode's drop size by its
   * square root (rain's rate, the mover's speed and the strengths stay); default false.
   */
  scaleToArea?: boolean;
  /** Pointer and touch make drops, a two-finger tap or right click the next mode; default true. */
  interactive?: boolean;
  /** Diameter in cells of a drop made by pointer or touch, default 10. */
  dropSize?: number;
  /** Height of such a drop, default 500. */
  dropStrength?: number;
  /** Surface cells per CSS pixel; default devicePixelRatio, lowered to stay within a million cells. */
  resolution?: number;
  /** Start paused, default false (always paused under prefers-reduced-motion: reduce). */
  paused?: boolean;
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
  /** Attaches a surface to an <img>, a <canvas> or an element with a CSS background-image. */
  static attach(target: Element, options?: RippleOptions): Promise<Ripple>;
  /** The shared engine's memory figures. */
  static stats(): Promise<RippleStats>;

  private constructor();

  /** Surface width in cells. */
  readonly width: number;
  /** Surface height in cells. */
  readonly height: number;
  readonly mode: RippleMode;
  readonly paused: boolean;
  /** The canvas the ripple draws into. */
  readonly canvas: HTMLCanvasElement;
  /** Ticks run since attach. */
  readonly ticks: number;
  interactive: boolean;

  /** A drop at (x, y), CSS pixels of the target's content box. */
  drop(x: number, y: number, size?: number, strength?: number): void;
  setMode(mode: RippleMode): void;
  pause(): void;
  play(): void;
  /** While paused: runs n ticks now (default 1). */
  step(n?: number): void;
  /** A new picture; the water starts still. */
  setPicture(src: RipplePicture): Promise<void>;
  /** Removes everything the library added to the page and frees the surface. */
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
