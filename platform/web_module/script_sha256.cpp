// SPDX-License-Identifier: MIT
// SHA-256 (FIPS 180-4) of a surface's cells, for the wasm build: no Debian
// library builds for it, and crypto.subtle answers only asynchronously and
// only in a secure context, where script() must answer at once anywhere.
#include <string.h>

#include "script_encode.h"

namespace {

// Hashes the pixels as one byte stream, row 0 first, holding at most one 64-byte block at a time.
// ScriptCellsSha256 puts the starting state in h and feeds colour bytes to Take, which runs
// Compress whenever the block fills. Finish sends the padding and the length through the same
// Take, so it must come last and only once for a given Sha256.
const uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

struct Sha256 {
    uint32_t h[8];
    uint8_t block[64];
    size_t nBlock;  // bytes waiting in block
    uint64_t cb;    // bytes taken in all
};

// n must stay within 1 to 31: at 0 the left shift would be by 32, which is undefined.
uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void Compress(Sha256 *s) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        const uint8_t *p = s->block + 4 * i;
        w[i] = (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    }
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t v[8];
    memcpy(v, s->h, sizeof v);
    for (int i = 0; i < 64; ++i) {
        uint32_t t1 = v[7] + (Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25)) +
                      ((v[4] & v[5]) ^ (~v[4] & v[6])) + kRound[i] + w[i];
        uint32_t t2 = (Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22)) +
                      ((v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]));
        // Moves the working words up one place. t1 and t2 need the old positions, so they are
        // computed first; afterwards v[4] holds the old v[3], ready to take t1.
        memmove(v + 1, v, 7 * sizeof v[0]);
        v[4] += t1;
        v[0] = t1 + t2;
    }
    for (int i = 0; i < 8; ++i) s->h[i] += v[i];
}

void Take(Sha256 *s, uint8_t b) {
    s->block[s->nBlock++] = b;
    s->cb++;
    if (s->nBlock == 64) {
        Compress(s);
        s->nBlock = 0;
    }
}

void Finish(Sha256 *s, uint8_t digest[32]) {
    // Taken before the padding, because Take counts padding bytes in cb too.
    uint64_t nBits = s->cb * 8;
    // If 55 bytes wait, this makes 56 and the length still fits the block. If 56 wait, zeros fill
    // this block and 56 bytes of the next. The last length byte completes a block, so h is final
    // before the digest is read.
    Take(s, 0x80);
    while (s->nBlock != 56) Take(s, 0);
    for (int i = 7; i >= 0; --i) Take(s, (uint8_t)(nBits >> (8 * i)));
    for (int i = 0; i < 32; ++i) digest[i] = (uint8_t)(s->h[i / 4] >> (24 - 8 * (i % 4)));
}

}  // namespace

void ScriptCellsSha256(const uint8_t *pBgr, int w, int h, int nStride, uint8_t digest[32]) {
    Sha256 s = {{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab,
                 0x5be0cd19},
                {},
                0,
                0};
    for (int y = 0; y < h; ++y) {
        const uint8_t *pRow = pBgr + (size_t)y * (size_t)nStride;
        for (int x = 0; x < w; ++x) {
            // Cells are stored blue, green, red but hashed red first. Bytes past 3 * w in a row
            // are left out, so the stride does not affect the digest.
            Take(&s, pRow[3 * x + 2]);
            Take(&s, pRow[3 * x + 1]);
            Take(&s, pRow[3 * x]);
        }
    }
    Finish(&s, digest);
}
