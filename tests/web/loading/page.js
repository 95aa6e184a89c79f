// SPDX-License-Identifier: MIT
// Loads the entry point the address names (configured if it says so) and
// starts the test page on it; ?element=MODULE puts a <pelluna-ripple> of
// /work/picture.png on the page instead. No inline script or style, so a
// strict policy holds.
import {start} from './ripple-page.js';

const params = new URLSearchParams(location.search);
if (params.has('element')) {
  await import(params.get('element'));
  const el = document.createElement('pelluna-ripple');
  el.style.width = '192px';  // the CSSOM, which style-src does not govern
  el.src = '/work/picture.png';
  el.toggleAttribute('interactive', true);
  el.toggleAttribute('paused', true);
  document.body.append(el);
  window.pageRipple = await el.ready;
  window.pageElement = el;
  window.pageDone = true;
} else {
  const {Ripple} = await import(params.get('entry'));
  if (params.has('simd')) Ripple.configure({simdUrl: params.get('simd'), scalarUrl: params.get('scalar')});
  if (params.has('worker')) Ripple.configure({workerUrl: params.get('worker')});
  window.Ripple = Ripple;
  await start(Ripple);
}
