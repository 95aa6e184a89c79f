// SPDX-License-Identifier: MIT
// Pictures for the browser tests: PNG (8-bit RGB or RGBA, the offline
// renderer's frames and the browser's screenshots) and the 24-bit BMP the
// program embeds, all as {width, height, rgb} with 3 bytes a pixel; the PNG
// writer is scripts/png-write.js, shared with the build.
'use strict';
const fs = require('fs');
const zlib = require('zlib');
const {encodePng} = require('../../scripts/png-write');

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

function decodePng(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('latin1', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      channels = {2: 3, 6: 4}[colour];
      if (depth !== 8 || !channels || interlace) throw new Error('unsupported PNG kind');
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], src = y * (stride + 1) + 1, dst = y * stride;
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[dst + i - channels] : 0;
      const b = y > 0 ? out[dst - stride + i] : 0;
      const c = y > 0 && i >= channels ? out[dst - stride + i - channels] : 0;
      const pred = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      out[dst + i] = (raw[src + i] + pred) & 0xff;
    }
  }
  return {width, height, rgb: dropAlpha(out, channels)};
}

function dropAlpha(px, channels) {
  if (channels === 3) return px;
  const n = px.length / channels, rgb = Buffer.alloc(n * 3);
  for (let i = 0; i < n; ++i) px.copy(rgb, i * 3, i * channels, i * channels + 3);
  return rgb;
}

// Uncompressed 24-bit BMP, either row order.
function decodeBmp(buf) {
  const offset = buf.readUInt32LE(10), width = buf.readInt32LE(18), h = buf.readInt32LE(22);
  if (buf.readUInt16LE(28) !== 24 || buf.readUInt32LE(30) !== 0) throw new Error('not 24-bit BMP');
  const height = Math.abs(h), stride = (width * 3 + 3) & ~3, rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const row = offset + (h > 0 ? height - 1 - y : y) * stride;
    for (let x = 0; x < width; ++x) {
      rgb[(y * width + x) * 3] = buf[row + x * 3 + 2];
      rgb[(y * width + x) * 3 + 1] = buf[row + x * 3 + 1];
      rgb[(y * width + x) * 3 + 2] = buf[row + x * 3];
    }
  }
  return {width, height, rgb};
}

function readPicture(file) {
  const buf = fs.readFileSync(file);
  return buf.toString('latin1', 0, 2) === 'BM' ? decodeBmp(buf) : decodePng(buf);
}

module.exports = {decodePng, decodeBmp, readPicture, encodePng};
