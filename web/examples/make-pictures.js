// SPDX-License-Identifier: MIT
// Draws the examples' pictures: node make-pictures.js DIR writes DIR/lake.png,
// a 1280 x 720 evening lake (sky, sun, hills, water with streaks of light),
// the same bytes every time. Stripes and edges are what refraction shows best.
'use strict';
const fs = require('fs');
const path = require('path');
const {encodePng} = require('../../scripts/png-write');

const W = 1280, H = 720, HORIZON = 430;

const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);
const clamp = (v) => Math.max(0, Math.min(255, Math.round(v)));

// Layered sines: a hill line that looks irregular and repeats nowhere in view.
function hill(x, base, amp, seed) {
  return base - amp * (0.55 * Math.sin(x / 97 + seed) + 0.3 * Math.sin(x / 41 + 2 * seed) +
                       0.15 * Math.sin(x / 13 + 3 * seed));
}

function sky(x, y) {
  const t = y / HORIZON;
  let c = t < 0.6 ? mix([34, 46, 98], [214, 110, 92], t / 0.6) : mix([214, 110, 92], [252, 196, 120], (t - 0.6) / 0.4);
  const d = Math.hypot(x - 880, y - 330);
  if (d < 70) c = mix([255, 236, 180], c, Math.max(0, (d - 60) / 10));
  else c = mix(c, [255, 214, 150], Math.max(0, 0.35 - d / 900));
  return c;
}

function land(x, y) {
  if (y > hill(x, 400, 45, 1)) return mix([40, 34, 60], [28, 22, 44], (y - 300) / 130);
  if (y > hill(x, 360, 60, 4)) return [88, 66, 96];
  return null;
}

function water(x, y) {
  const t = (y - HORIZON) / (H - HORIZON);
  let c = mix([196, 120, 104], [26, 36, 78], Math.pow(t, 0.7));
  // The sun's path: bright streaks, narrower far away.
  const streak = Math.abs(x - 880) < 40 + 160 * t && Math.sin(y * 1.7 + Math.sin(x / 23) * 2) > 0.3;
  if (streak) c = mix(c, [255, 220, 160], 0.75 - 0.5 * t);
  if ((y - HORIZON) % 24 < 2) c = mix(c, [240, 180, 140], 0.25 * (1 - t));
  return c;
}

function picture() {
  const rgb = Buffer.alloc(W * H * 3);
  for (let y = 0; y < H; ++y) {
    for (let x = 0; x < W; ++x) {
      const c = y >= HORIZON ? water(x, y) : land(x, y) || sky(x, y);
      for (let k = 0; k < 3; ++k) rgb[(y * W + x) * 3 + k] = clamp(c[k]);
    }
  }
  return rgb;
}

const dir = process.argv[2];
if (!dir) {
  console.error('usage: node make-pictures.js DIR');
  process.exit(2);
}
fs.mkdirSync(dir, {recursive: true});
fs.writeFileSync(path.join(dir, 'lake.png'), encodePng({width: W, height: H, rgb: picture()}, {level: 9}));
