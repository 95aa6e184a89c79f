// SPDX-License-Identifier: MIT
// The GPU engine's shaders, in GLSL ES 3.00. Every value is an exact integer:
// heights are R32I texels, pixels RGBA8UI. highp int wraps to 32 bits and
// >> of a negative int extends its sign, as the engine's arithmetic does;
// only / of a negative int is left open by the language, so the edges'
// two-thirds divide the magnitude, unsigned, and put the sign back.

const HEADER = `#version 300 es
precision highp float;
precision highp int;
precision highp isampler2D;
precision highp usampler2D;
`;

// One triangle over the whole target; the fragment shaders address cells by
// gl_FragCoord, so no texture coordinates are needed.
export const FULL_VERTEX = `${HEADER}
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}`;

// The wave step: the new map from the current and the previous one. Cells
// that the wide kernel leaves alone keep the previous map's value, as the
// engine's map does when it is written in place.
export const STEP_FRAGMENT = `${HEADER}
uniform isampler2D uCur;
uniform isampler2D uOld;
uniform ivec2 uSize;
uniform int uWide;
layout(location = 0) out int oNew;

int cur(int x, int y) { return texelFetch(uCur, ivec2(x, y), 0).r; }

// (2 * s) / 3, truncated toward zero, for any 32-bit s (2 * s wraps).
int twoThirds(int s) {
  int m = s * 2;
  uint q = (m < 0 ? uint(-m) : uint(m)) / 3u;
  return m < 0 ? -int(q) : int(q);
}

int normalSum(int x, int y, int w, int h, out bool edge) {
  bool left = x == 0, right = x == w - 1, top = y == 0, bottom = y == h - 1;
  int s = 0;
  if (!left) s += cur(x - 1, y);
  if (!right) s += cur(x + 1, y);
  if (!top) s += cur(x, y - 1);
  if (!bottom) s += cur(x, y + 1);
  bool corner = (left || right) && (top || bottom);
  edge = !corner && (left || right || top || bottom);
  if (corner) return s;
  return edge ? twoThirds(s) : s >> 1;
}

int wideSum(int x, int y) {
  int s = 3 * (cur(x - 2, y) + cur(x - 1, y) + cur(x + 1, y) + cur(x + 2, y)) +
          2 * (cur(x - 3, y) + cur(x + 3, y)) + 8 * (cur(x, y - 1) + cur(x, y + 1));
  return s >> 4;
}

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  int w = uSize.x, h = uSize.y;
  int old = texelFetch(uOld, p, 0).r;
  int v;
  if (uWide != 0) {
    if (p.x < 3 || p.y < 3 || p.x > w - 4 || p.y > h - 4) {
      oNew = old;
      return;
    }
    v = wideSum(p.x, p.y) - old;
  } else {
    bool edge;
    v = normalSum(p.x, p.y, w, h, edge) - old;
  }
  oNew = v - (v >> 5);
}`;

// The refraction of one inner pixel into the persistent frame; a sample
// outside the picture keeps the frame's pixel (the fragment is discarded).
export const RENDER_FRAGMENT = `${HEADER}
uniform isampler2D uCur;
uniform usampler2D uPicture;
uniform ivec2 uSize;
layout(location = 0) out uvec4 oPixel;

int cur(int x, int y) { return texelFetch(uCur, ivec2(x, y), 0).r; }
uvec4 pic(int x, int y) { return texelFetch(uPicture, ivec2(x, y), 0); }

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  int w = uSize.x, h = uSize.y;
  int sx = p.x + cur(p.x - 1, p.y) - cur(p.x + 1, p.y);
  int sy = p.y + cur(p.x, p.y - 1) - cur(p.x, p.y + 1);
  if (sx < 0 || sx > w - 1 || sy < 0 || sy > h - 1) discard;
  if (sx == 0 || sx == w - 1 || sy == 0 || sy == h - 1) {
    oPixel = pic(sx, sy);
    return;
  }
  uvec4 ring = pic(sx - 1, sy) + pic(sx + 1, sy) + pic(sx, sy - 1) + pic(sx, sy + 1);
  oPixel = (4u * pic(sx, sy) + 3u * ring) >> 4;
}`;

// Drops as runs of cells (y, xLeft, xRight, strength), one instance each, in
// order: a later run over an earlier one wins, as in the engine's map.
export const SPAN_VERTEX = `${HEADER}
layout(location = 0) in ivec4 aSpan;
uniform vec2 uSize;
flat out int vStrength;
void main() {
  int corner = gl_VertexID;  // two triangles: 0 1 2, 2 1 3
  if (corner > 2) corner = corner == 3 ? 2 : corner == 4 ? 1 : 3;
  float x = float((corner & 1) != 0 ? aSpan.z + 1 : aSpan.y);
  float y = float((corner & 2) != 0 ? aSpan.x + 1 : aSpan.x);
  gl_Position = vec4(vec2(x, y) / uSize * 2.0 - 1.0, 0.0, 1.0);
  vStrength = aSpan.w;
}`;

export const SPAN_FRAGMENT = `${HEADER}
flat in int vStrength;
layout(location = 0) out int oHeight;
void main() { oHeight = vStrength; }`;

// A frame onto the canvas, row 0 at the top (the frame's row 0 is the
// texture's first row, which WebGL shows at the bottom).
export const SHOW_FRAGMENT = `${HEADER}
uniform usampler2D uFrame;
uniform ivec2 uOrigin;  // the viewport's lower left corner on the canvas
uniform int uHeight;
out vec4 oColour;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy) - uOrigin;
  uvec4 c = texelFetch(uFrame, ivec2(p.x, uHeight - 1 - p.y), 0);
  oColour = vec4(c) / 255.0;
}`;

// Still water: a fragment passes only where the step changed a cell; an
// occlusion query over it says whether any did. Nothing is written.
export const CHANGED_FRAGMENT = `${HEADER}
uniform isampler2D uCur;
uniform isampler2D uOld;
layout(location = 0) out uvec4 oNothing;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  if (texelFetch(uCur, p, 0).r == texelFetch(uOld, p, 0).r) discard;
  oNothing = uvec4(0u);
}`;
