// SPDX-License-Identifier: MIT
// Types of pelluna.mjs: water ripples over a picture on a web page.

export type RippleMode = 'rain' | 'storm' | 'mover' | 'off';
export type RippleKernel = 'normal' | 'wide';
export type RippleEngineChoice = 'auto' | 'gpu' | 'worker' | 'cpu';
export type RippleEngine = 'gpu' | 'worker' | 'cpu';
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
  /**
   * Where the water runs, default 'auto'. 'gpu': WebGL2 integer shaders, the
   * same bytes as the CPU; 'worker': WebAssembly in a dedicated Worker,
   * frames sent back as ImageBitmaps (on the main thread, as 'cpu', where
   * OffscreenCanvas is missing); 'cpu': WebAssembly on the main thread;
   * 'auto': the GPU where WebGL2 runs without a major performance caveat
   * (no software or blocklisted GPU), else the CPU, never the Worker. A GPU
   * is used only after it passes a self-test against the CPU, and a lost
   * GPU context moves the surface to the CPU, its water still again.
   */
  engine?: RippleEngineChoice;
  /**
   * Scale the modes' presets from a 320 × 224 picture to the surface's area, so a big surface
   * looks like a small one: storm's drops a tick by the area, every mode's drop size by its
   * square root (rain's rate, the mover's speed and the strengths stay); default false.
   */
  scaleToArea?: boolean;
  /** Pointer and touch make drops, a two-finger tap or right click the next mode; default true. */
  interactive?: boolean;
  /** Diameter in cells of a drop made by pointer or touch: an integer from -2147483648 to 2147483647, default 10. */
  dropSize?: number;
  /** Height of such a drop: an integer from -2147483648 to 2147483647, default 500. */
  dropStrength?: number;
  /**
   * Surface cells per CSS pixel: a finite number above 0; default
   * devicePixelRatio, lowered to stay within a million cells. An asked one
   * is held to a million cells on the CPU and to 4,194,304 on the GPU.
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
  /**
   * Drops along the path of a mouse or pen moving over the surface and of a
   * finger dragging on it, default false (only while interactive). They come
   * with the ticks, at most 4 a tick, of dropSize and trailStrength.
   */
  trail?: boolean;
  /** Cells of path between two trail drops: a whole number 1 to 2147483647, default 8. */
  trailSpacing?: number;
  /** Height of a trail drop: a whole number -2147483648 to 2147483647, default 200. */
  trailStrength?: number;
  /**
   * Keep a recording for script(), default false. Bounded: 100,000 inputs and
   * 64 MiB of picture cells (width × height × 3 bytes a surface) over all
   * surfaces; at the bound the recording stops and the script says truncated.
   */
  record?: boolean;
}

/**
 * Where the engine's two wasm builds and the Worker engine's script are, for
 * pages whose bundler does not copy them beside the module (a string is read
 * against the page's base URL).
 */
export interface RippleFiles {
  /** The wasm SIMD build, by default pelluna.wasm beside the module. */
  simdUrl?: string | URL;
  /** The build for browsers without wasm SIMD, by default pelluna-scalar.wasm beside the module. */
  scalarUrl?: string | URL;
  /**
   * The Worker engine's script, by default worker.mjs beside the module (in
   * pelluna/inline, a blob: URL of its own copy).
   */
  workerUrl?: string | URL;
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
  /** Live Workers of the Worker engine: 1 while a Ripple runs on it, else 0. */
  workers: number;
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
  /**
   * Where the engine's files are; only before the engine first loads (the
   * first attach or stats()), an Error after. A TypeError for a key other
   * than these or a value that is no URL.
   */
  static configure(files: RippleFiles): void;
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
  /** The engine that runs this surface now. */
  readonly engine: RippleEngine;
  /** Ticks run since attach. */
  readonly ticks: number;
  interactive: boolean;
  /** Whether the pointer leaves a trail of drops (a TypeError for a non-boolean). */
  trail: boolean;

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
  /**
   * While paused: runs n ticks now (default 1). Resolves when their frame
   * shows: on the GPU and main-thread engines it shows before step()
   * returns; on the Worker, await it before reading the canvas.
   */
  step(n?: number): Promise<void>;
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
  /**
   * The recording as JSON text (docs/script.md), for pelluna-render --script;
   * also after destroy(). Throws unless attached with record: true.
   */
  script(): string;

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
