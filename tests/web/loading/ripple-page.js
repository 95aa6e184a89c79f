// SPDX-License-Identifier: MIT
// What every loading test page does with the module it was given: a 96 x 64
// canvas at (10, 10) with the harness's test picture, a paused ripple in
// mode off on it (cells are CSS pixels; ?engine=NAME its engine),
// window.pageRipple once attached, window.pageFailure if attach failed, and
// window.pageDone either way.
export const W = 96, H = 64;

// The harness's testPicture(W, H) as an ImageData.
function testPicture() {
  const d = new ImageData(W, H);
  for (let y = 0; y < H; ++y) {
    for (let x = 0; x < W; ++x) {
      const i = (y * W + x) * 4, grid = (x % 16 === 0 || y % 16 === 0) ? 60 : 0;
      d.data[i] = (x * 255 / W) & 0xff;
      d.data[i + 1] = (y * 255 / H) & 0xff;
      d.data[i + 2] = (128 + grid + ((x ^ y) & 31)) & 0xff;
      d.data[i + 3] = 255;
    }
  }
  return d;
}

export async function start(Ripple) {
  const canvas = document.createElement('canvas');
  canvas.id = 'canvas';
  canvas.style.cssText = `position: absolute; left: 10px; top: 10px; width: ${W}px; height: ${H}px`;
  document.body.append(canvas);
  try {
    const engine = new URLSearchParams(location.search).get('engine') || 'auto';
    window.pageRipple = await Ripple.attach(canvas, {picture: testPicture(), mode: 'off', paused: true,
                                                     resolution: 1, engine});
  } catch (err) {
    window.pageFailure = `${err.name}: ${err.message}`;
  }
  window.pageDone = true;
}
