// SPDX-License-Identifier: MIT
// A PNG that any decoder reads, made without zlib (no Debian library links
// into the wasm build): the image data is deflate's stored blocks, so it is
// as large as the cells, and the encoder is a few checksums.
#include <stdlib.h>
#include <string.h>

#include "script_encode.h"

namespace {

const size_t kStoredMax = 65535;  // bytes in one stored deflate block
const size_t kAdlerRun = 5552;    // most bytes before Adler-32's sums may pass 2^32

uint32_t Crc32(uint32_t crc, const uint8_t *p, size_t n) {
    static uint32_t table[256];
    if (!table[1]) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    }
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

struct Writer {
    uint8_t *p;
    size_t n;
};

void Put(Writer *w, const void *pData, size_t n) {
    memcpy(w->p + w->n, pData, n);
    w->n += n;
}

void Put32(Writer *w, uint32_t v) {
    uint8_t b[4] = {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
    Put(w, b, 4);
}

// A chunk whose data is already in place after its 8-byte head at nStart.
void EndChunk(Writer *w, size_t nStart) {
    uint32_t cb = (uint32_t)(w->n - nStart - 8);
    uint8_t *pHead = w->p + nStart;
    pHead[0] = (uint8_t)(cb >> 24);
    pHead[1] = (uint8_t)(cb >> 16);
    pHead[2] = (uint8_t)(cb >> 8);
    pHead[3] = (uint8_t)cb;
    Put32(w, Crc32(0, pHead + 4, w->n - nStart - 4));
}

size_t BeginChunk(Writer *w, const char *pszType) {
    size_t nStart = w->n;
    Put32(w, 0);
    Put(w, pszType, 4);
    return nStart;
}

// The filtered rows (a 0 filter byte, then RGB) as zlib's stored blocks.
void PutImageData(Writer *w, const uint8_t *pBgr, int cx, int cy, int nStride, size_t cbRaw) {
    const uint8_t zlibHead[2] = {0x78, 0x01};
    Put(w, zlibHead, 2);
    uint32_t a = 1, b = 0;  // Adler-32 of the raw stream
    size_t nLeft = 0, nDone = 0;
    for (int y = 0; y < cy; ++y) {
        const uint8_t *pRow = pBgr + (size_t)y * (size_t)nStride;
        for (int x = -1; x < cx * 3; ++x) {
            if (nLeft == 0) {
                nLeft = cbRaw - nDone < kStoredMax ? cbRaw - nDone : kStoredMax;
                uint8_t head[5] = {(uint8_t)(nDone + nLeft == cbRaw), (uint8_t)nLeft,
                                   (uint8_t)(nLeft >> 8), (uint8_t)~nLeft, (uint8_t)(~nLeft >> 8)};
                Put(w, head, 5);
            }
            // x = -1 is the filter byte; then red, green, blue from BGR.
            uint8_t v = x < 0 ? 0 : pRow[(x / 3) * 3 + 2 - x % 3];
            w->p[w->n++] = v;
            a += v;
            b += a;
            if (++nDone % kAdlerRun == 0) {
                a %= 65521u;
                b %= 65521u;
            }
            --nLeft;
        }
    }
    Put32(w, (b % 65521u) << 16 | (a % 65521u));
}

}  // namespace

uint8_t *ScriptPng(const uint8_t *pBgr, int w, int h, int nStride, size_t *pcb) {
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return NULL;
    size_t cbRaw = (size_t)h * ((size_t)w * 3 + 1);
    size_t nBlocks = (cbRaw + kStoredMax - 1) / kStoredMax;
    size_t cbIdat = 2 + cbRaw + 5 * nBlocks + 4;
    if (cbIdat > 0x7FFFFFFFu) return NULL;
    size_t cb = 8 + (12 + 13) + (12 + cbIdat) + 12;
    Writer wr = {(uint8_t *)malloc(cb), 0};
    if (!wr.p) return NULL;
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Put(&wr, signature, 8);
    size_t n = BeginChunk(&wr, "IHDR");
    Put32(&wr, (uint32_t)w);
    Put32(&wr, (uint32_t)h);
    const uint8_t format[5] = {8, 2, 0, 0, 0};  // 8-bit RGB, deflate, no interlace
    Put(&wr, format, 5);
    EndChunk(&wr, n);
    n = BeginChunk(&wr, "IDAT");
    PutImageData(&wr, pBgr, w, h, nStride, cbRaw);
    EndChunk(&wr, n);
    EndChunk(&wr, BeginChunk(&wr, "IEND"));
    *pcb = wr.n;
    return wr.p;
}
