// SPDX-License-Identifier: MIT
// Boxes of the ISO base media file format, built in memory: big-endian
// fields, each box's size written when it ends.
#ifndef PELLUNA_OUTPUT_MP4_BOX_H
#define PELLUNA_OUTPUT_MP4_BOX_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct Mp4Box {
    std::vector<uint8_t> bytes;
};

// Appends n (its low nBytes bytes, big-endian).
inline void BoxPut(Mp4Box *pBox, uint32_t n, int nBytes) {
    for (int i = nBytes - 1; i >= 0; --i) pBox->bytes.push_back((uint8_t)(n >> (8 * i)));
}
inline void BoxPut64(Mp4Box *pBox, uint64_t n) {
    BoxPut(pBox, (uint32_t)(n >> 32), 4);
    BoxPut(pBox, (uint32_t)n, 4);
}
inline void BoxBytes(Mp4Box *pBox, const uint8_t *p, size_t cb) {
    pBox->bytes.insert(pBox->bytes.end(), p, p + cb);
}
inline void BoxZeros(Mp4Box *pBox, size_t cb) { pBox->bytes.resize(pBox->bytes.size() + cb, 0); }

// Starts a box of the four-character type; returns where it starts.
inline size_t BoxBegin(Mp4Box *pBox, const char *pszType) {
    size_t nAt = pBox->bytes.size();
    BoxZeros(pBox, 4);
    BoxBytes(pBox, (const uint8_t *)pszType, 4);
    return nAt;
}
// A full box: version and flags after the type.
inline size_t BoxFullBegin(Mp4Box *pBox, const char *pszType, uint8_t nVersion, uint32_t nFlags) {
    size_t nAt = BoxBegin(pBox, pszType);
    BoxPut(pBox, ((uint32_t)nVersion << 24) | (nFlags & 0xFFFFFF), 4);
    return nAt;
}
// Ends the box started at nAt: writes its size.
inline void BoxEnd(Mp4Box *pBox, size_t nAt) {
    uint32_t cb = (uint32_t)(pBox->bytes.size() - nAt);
    for (int i = 0; i < 4; ++i) pBox->bytes[nAt + (size_t)i] = (uint8_t)(cb >> (24 - 8 * i));
}

#endif  // PELLUNA_OUTPUT_MP4_BOX_H
