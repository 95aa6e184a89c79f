// Loads the entry point the address names (configured if it says so) and
// starts the test page on it: no inline script, so a strict policy holds.
import {start} from './ripple-page.js';

const params = new URLSearchParams(location.search);
const {Ripple} = await import(params.get('entry'));
if (params.has('simd')) Ripple.configure({simdUrl: params.get('simd'), scalarUrl: params.get('scalar')});
window.Ripple = Ripple;
await start(Ripple);
