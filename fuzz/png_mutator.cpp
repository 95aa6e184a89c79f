// SPDX-License-Identifier: MIT
// A mutator for the PNG target that knows PNG's structure. A byte changed
// at random fails its chunk's CRC, and one changed in the compressed image
// data fails zlib's check, so libFuzzer's own mutations hardly get past
// the reader's first checks. This one mostly changes what lies under them:
// the inflated image data (then deflated again), a chunk's contents, the
// chunk list, or the header's layout with rows made to fit it; its
// crossover swaps whole chunks. Then it writes every CRC again. One
// mutation in twenty is libFuzzer's own on the bytes as they are, so that
// damaged files stay covered. It is built without coverage
// instrumentation: the edges libFuzzer counts are the target's alone.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t *pData, size_t cbData, size_t cbMax);

namespace {

typedef std::vector<uint8_t> Bytes;

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Image data inflated beyond this is mutated as it is, to keep runs fast.
const size_t kMaxInflated = size_t(1) << 20;

struct Chunk {
    std::string sType;  // four letters
    Bytes data;
};

uint32_t ReadU32(const uint8_t *p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

void PutU32(Bytes *pOut, uint32_t v) {
    for (int i = 3; i >= 0; --i) pOut->push_back((uint8_t)(v >> (8 * i)));
}

// The whole chunks after the signature, their CRCs unchecked; a file that
// is not PNG any more (a raw mutation, a crossover) gives those that can
// be read from the start, so that the mutations bring it back.
std::vector<Chunk> SplitChunks(const uint8_t *p, size_t cb) {
    std::vector<Chunk> chunks;
    for (size_t at = 8; at < cb && cb - at >= 12;) {
        uint32_t n = ReadU32(p + at);
        if (n > cb - at - 12) break;
        chunks.push_back(
            {std::string((const char *)p + at + 4, 4), Bytes(p + at + 8, p + at + 8 + n)});
        at += 12 + (size_t)n;
    }
    return chunks;
}

// The file again, every CRC right.
Bytes JoinChunks(const std::vector<Chunk> &chunks) {
    Bytes out(kSignature, kSignature + 8);
    for (const Chunk &c : chunks) {
        PutU32(&out, (uint32_t)c.data.size());
        size_t nStart = out.size();
        out.insert(out.end(), c.sType.begin(), c.sType.end());
        out.insert(out.end(), c.data.begin(), c.data.end());
        PutU32(&out, (uint32_t)crc32(0, out.data() + nStart, (uInt)(out.size() - nStart)));
    }
    return out;
}

// The IDAT chunks' data, inflated as far as it goes (up to the cap).
Bytes Inflate(const std::vector<Chunk> &chunks) {
    Bytes in, out(4096);
    for (const Chunk &c : chunks) {
        if (c.sType == "IDAT") in.insert(in.end(), c.data.begin(), c.data.end());
    }
    z_stream z = {};
    if (inflateInit(&z) != Z_OK) return Bytes();
    z.next_in = in.data();
    z.avail_in = (uInt)in.size();
    for (;;) {
        z.next_out = out.data() + z.total_out;
        z.avail_out = (uInt)(out.size() - z.total_out);
        int nStatus = inflate(&z, Z_NO_FLUSH);
        if (nStatus != Z_OK || z.avail_out != 0 || out.size() >= kMaxInflated) break;
        out.resize(out.size() * 2);
    }
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// The chunks with their IDATs replaced by the deflated data, in one or
// more IDATs where the first one was (before IEND if there was none).
void PutImageData(std::vector<Chunk> *pChunks, const Bytes &raw, std::minstd_rand *pRng) {
    Bytes z(compressBound((uLong)raw.size()));
    uLongf cbZ = (uLongf)z.size();
    compress2(z.data(), &cbZ, raw.data(), (uLong)raw.size(), (int)((*pRng)() % 10));
    z.resize(cbZ);
    size_t nAt = pChunks->size();
    std::vector<Chunk> kept;
    for (const Chunk &c : *pChunks) {
        if (c.sType == "IDAT" && nAt == pChunks->size()) nAt = kept.size();
        if (c.sType == "IEND" && nAt == pChunks->size()) nAt = kept.size();
        if (c.sType != "IDAT") kept.push_back(c);
    }
    if (nAt > kept.size()) nAt = kept.size();
    size_t nParts = 1 + (*pRng)() % 3, cbPart = z.size() / nParts + 1;
    std::vector<Chunk> idats;
    for (size_t i = 0; i < z.size() || idats.empty(); i += cbPart) {
        size_t n = std::min(cbPart, z.size() - std::min(i, z.size()));
        idats.push_back({"IDAT", Bytes(z.begin() + (long)i, z.begin() + (long)(i + n))});
    }
    kept.insert(kept.begin() + (long)nAt, idats.begin(), idats.end());
    *pChunks = kept;
}

// libFuzzer's own mutation of a buffer, which may grow it by a half.
void MutateBytes(Bytes *pData) {
    if (pData->empty()) pData->push_back(0);
    size_t cb = pData->size();
    pData->resize(cb + cb / 2 + 16);
    pData->resize(LLVMFuzzerMutate(pData->data(), cb, pData->size()));
}

// The colour types and bit depths PNG allows.
const struct {
    uint8_t nType, nDepth, nChannels;
} kLayouts[] = {{0, 1, 1}, {0, 2, 1},  {0, 4, 1},  {0, 8, 1}, {0, 16, 1},
                {2, 8, 3}, {2, 16, 3}, {3, 1, 1},  {3, 2, 1}, {3, 4, 1},
                {3, 8, 1}, {4, 8, 2},  {4, 16, 2}, {6, 8, 4}, {6, 16, 4}};

// The bytes of each filtered row of a w x h image, filter byte included:
// the rows of each of Adam7's passes in turn when interlaced.
std::vector<size_t> RowSizes(uint32_t w, uint32_t h, int nBitsPerPixel, bool bInterlace) {
    const uint32_t kX0[7] = {0, 4, 0, 2, 0, 1, 0}, kDx[7] = {8, 8, 4, 4, 2, 2, 1};
    const uint32_t kY0[7] = {0, 0, 4, 0, 2, 0, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
    std::vector<size_t> sizes;
    for (int p = 0; p < (bInterlace ? 7 : 1); ++p) {
        uint32_t pw = bInterlace ? (w + kDx[p] - 1 - kX0[p]) / kDx[p] : w;
        uint32_t ph = bInterlace ? (h + kDy[p] - 1 - kY0[p]) / kDy[p] : h;
        for (uint32_t y = 0; pw != 0 && y < ph; ++y)
            sizes.push_back(1 + ((size_t)pw * (size_t)nBitsPerPixel + 7) / 8);
    }
    return sizes;
}

// A new header of a layout PNG allows, small sides, and image data the
// size it needs: the old inflated bytes over again, the filter bytes 0-4.
void NewLayout(std::vector<Chunk> *pChunks, Bytes raw, std::minstd_rand *pRng) {
    const auto &layout = kLayouts[(*pRng)() % (sizeof kLayouts / sizeof kLayouts[0])];
    uint32_t w = 1 + (*pRng)() % 24, h = 1 + (*pRng)() % 24;
    bool bInterlace = (*pRng)() % 2 != 0;
    Bytes ihdr;
    PutU32(&ihdr, w);
    PutU32(&ihdr, h);
    ihdr.insert(ihdr.end(), {layout.nDepth, layout.nType, 0, 0, (uint8_t)bInterlace});
    if (raw.empty()) raw.push_back(0);
    Bytes rows;
    for (size_t cbRow : RowSizes(w, h, layout.nDepth * layout.nChannels, bInterlace)) {
        for (size_t i = 0; i < cbRow; ++i) rows.push_back(raw[rows.size() % raw.size()]);
        rows[rows.size() - cbRow] %= 5;
    }
    if (pChunks->empty() || (*pChunks)[0].sType != "IHDR")
        pChunks->insert(pChunks->begin(), {"IHDR", {}});
    (*pChunks)[0].data = ihdr;
    if (layout.nType == 3) {  // a palette of 1 to 256 entries before the image data
        Bytes plte(3 * (1 + (*pRng)() % 256));
        for (uint8_t &b : plte) b = (uint8_t)(*pRng)();
        pChunks->insert(pChunks->begin() + 1, {"PLTE", plte});
    }
    PutImageData(pChunks, rows, pRng);
}

// Drops, repeats or moves a chunk, or adds one of a type the reader knows.
void ChangeChunkList(std::vector<Chunk> *pChunks, std::minstd_rand *pRng) {
    static const char *const kTypes[] = {"PLTE", "tRNS", "gAMA", "sBIT", "bKGD", "IEND",
                                         "IDAT", "iCCP", "tEXt", "zTXt", "CgBI", "acTL"};
    size_t n = pChunks->size(), i = n != 0 ? (*pRng)() % n : 0, j = (*pRng)() % (n + 1);
    switch ((*pRng)() % 4) {
    case 0:
        if (n != 0) pChunks->erase(pChunks->begin() + (long)i);
        break;
    case 1:
        if (n != 0) pChunks->insert(pChunks->begin() + (long)j, (*pChunks)[i]);
        break;
    case 2:
        if (n != 0 && j < n) std::swap((*pChunks)[i], (*pChunks)[j]);
        break;
    default: {
        Bytes data(1 + (*pRng)() % 32);
        for (uint8_t &b : data) b = (uint8_t)(*pRng)();
        pChunks->insert(pChunks->begin() + (long)j, {kTypes[(*pRng)() % 12], data});
    }
    }
}

// One structured mutation of a parsed file; a file with no chunk left
// gets a new header, image data and IEND.
void MutateChunks(std::vector<Chunk> *pChunks, std::minstd_rand *pRng) {
    if (pChunks->empty()) {
        pChunks->push_back({"IEND", {}});
        return NewLayout(pChunks, Bytes(), pRng);
    }
    unsigned nKind = (*pRng)() % 10;
    if (nKind < 5) {
        Bytes raw = Inflate(*pChunks);
        if (raw.size() < kMaxInflated) {
            MutateBytes(&raw);
            PutImageData(pChunks, raw, pRng);
            return;
        }
    }
    if (nKind == 5) return NewLayout(pChunks, Inflate(*pChunks), pRng);
    if (nKind == 6) return ChangeChunkList(pChunks, pRng);
    if (!pChunks->empty()) MutateBytes(&(*pChunks)[(*pRng)() % pChunks->size()].data);
}

// Mostly a file that ends as a PNG ends, so that the reader gets that far.
void EndWithIend(std::vector<Chunk> *pChunks, std::minstd_rand *pRng) {
    if ((pChunks->empty() || pChunks->back().sType != "IEND") && (*pRng)() % 8 != 0)
        pChunks->push_back({"IEND", {}});
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *pData, size_t cbData, size_t cbMax,
                                          unsigned int nSeed) {
    std::minstd_rand rng(nSeed);
    // A few tries for a file that fits; then, as now and then anyway,
    // libFuzzer's own mutation of the bytes as they are.
    for (int nTry = 0; nTry < 4 && rng() % 20 != 0; ++nTry) {
        std::vector<Chunk> chunks = SplitChunks(pData, cbData);
        MutateChunks(&chunks, &rng);
        EndWithIend(&chunks, &rng);
        Bytes out = JoinChunks(chunks);
        if (out.size() <= cbMax) {
            std::memcpy(pData, out.data(), out.size());
            return out.size();
        }
    }
    return LLVMFuzzerMutate(pData, cbData, cbMax);
}

// One file with a chunk of the other: in place of its own chunk of that
// type, or before its last chunk when it has none.
extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t *pData1, size_t cbData1,
                                            const uint8_t *pData2, size_t cbData2, uint8_t *pOut,
                                            size_t cbMax, unsigned int nSeed) {
    std::minstd_rand rng(nSeed);
    std::vector<Chunk> a = SplitChunks(pData1, cbData1), b = SplitChunks(pData2, cbData2);
    if (!b.empty()) {
        const Chunk &c = b[rng() % b.size()];
        auto it =
            std::find_if(a.begin(), a.end(), [&c](const Chunk &x) { return x.sType == c.sType; });
        if (it != a.end())
            it->data = c.data;
        else
            a.insert(a.empty() ? a.end() : a.end() - 1, c);
    }
    Bytes out = JoinChunks(a);
    if (out.size() > cbMax) out.resize(cbMax);
    std::memcpy(pOut, out.data(), out.size());
    return out.size();
}
