// SPDX-License-Identifier: MIT
// A page's use of the package, as the types must allow it (and refuse misuse).
import {Ripple, type RippleMode, type RippleOptions} from 'pelluna';
import 'pelluna/element';
import {Ripple as InlineRipple} from 'pelluna/inline';

export async function start(img: HTMLImageElement, canvas: HTMLCanvasElement): Promise<void> {
  const options: RippleOptions = {mode: 'storm', kernel: 'wide', dropSize: 12, resolution: 1};
  const ripple: Ripple = await Ripple.attach(img, options);
  ripple.addEventListener('modechange', (ev) => {
    const mode: RippleMode = ev.detail.mode;
    console.log(mode, ripple.width, ripple.height, ripple.paused, ripple.canvas.width);
  });
  ripple.addEventListener('drop', (ev) => console.log(ev.detail.x + ev.detail.y));
  ripple.drop(10, 20);
  ripple.drop(10, 20, 6, 300);
  ripple.setMode('mover');
  ripple.pause();
  ripple.step();  // a page that does not wait still may
  await ripple.step(5);
  ripple.play();
  await ripple.setPicture(new ImageData(4, 4));
  ripple.interactive = false;
  ripple.destroy();

  const driven = await Ripple.attach(canvas, {picture: new URL('/hero.jpg', location.href), paused: true,
                                              signal: new AbortController().signal, engine: 'worker'});
  if (driven.engine === 'worker') console.log('off the main thread');
  const shown: Promise<void> = driven.step(3);
  await shown;
  Ripple.configure({simdUrl: '/wasm/pelluna.wasm', scalarUrl: new URL('/wasm/s.wasm', location.href)});
  const inline: Ripple = await InlineRipple.attach(img, {trail: true, trailSpacing: 4, trailStrength: 100});
  inline.trail = false;
  document.createElement('pelluna-ripple').trail = true;
  Ripple.configure({workerUrl: '/w.mjs'});
  // @ts-expect-error: no such file
  Ripple.configure({wasmUrl: '/w.wasm'});
  const stats = await Ripple.stats();
  console.log(stats.heapBytes, stats.simd, stats.workers);

  const element = document.createElement('pelluna-ripple');
  element.mode = 'rain';
  element.interactive = true;
  element.dropSize = 20;
  element.resolution = undefined;
  const attached: Ripple | null = await element.ready;
  console.log(attached?.ticks, element.ripple?.mode);

  // @ts-expect-error: no such mode
  ripple.setMode('hail');
  // @ts-expect-error: width is read-only
  ripple.width = 3;
  // @ts-expect-error: a drop's size is a number
  await Ripple.attach(img, {dropSize: 'big'});
  // @ts-expect-error: a number is no picture
  await Ripple.attach(img, {picture: 42});
}
