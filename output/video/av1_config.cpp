// SPDX-License-Identifier: MIT
// OBU headers and the start of the sequence header, as far as av1C needs.
#include "av1_config.h"

namespace {

const int kObuSequenceHeader = 1;
const int kObuTemporalDelimiter = 2;

// One OBU: its type and where its payload lies.
struct Obu {
    int nType;
    size_t nPayload;  // offset of the payload
    size_t cbPayload;
    size_t cbWhole;  // header, size field and payload
};

// Reads the OBU at p (cb bytes left); false when it is cut short or has
// no size field.
bool ReadObu(const uint8_t *p, size_t cb, Obu *pObu) {
    if (cb < 1 || !(p[0] & 0x02)) return false;  // obu_has_size_field
    pObu->nType = (p[0] >> 3) & 0x0F;
    size_t n = (p[0] & 0x04) ? 2 : 1;  // obu_extension_flag
    uint64_t nSize = 0;
    for (int i = 0;; ++i) {  // leb128
        if (n >= cb || i == 8) return false;
        nSize |= (uint64_t)(p[n] & 0x7F) << (7 * i);
        if (!(p[n++] & 0x80)) break;
    }
    if (nSize > cb - n) return false;
    pObu->nPayload = n;
    pObu->cbPayload = (size_t)nSize;
    pObu->cbWhole = n + (size_t)nSize;
    return true;
}

struct Bits {
    const uint8_t *p;
    size_t cb;
    size_t nBit = 0;
    bool bShort = false;
};

unsigned Read(Bits *pBits, int n) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i, ++pBits->nBit) {
        if (pBits->nBit / 8 >= pBits->cb) {
            pBits->bShort = true;
            return 0;
        }
        v = (v << 1) | ((pBits->p[pBits->nBit / 8] >> (7 - pBits->nBit % 8)) & 1);
    }
    return v;
}

}  // namespace

bool Av1ConfigRecord(const uint8_t *pObu, size_t cb, std::vector<uint8_t> *pRecord) {
    Obu obu;
    if (!ReadObu(pObu, cb, &obu) || obu.nType != kObuSequenceHeader) return false;
    Bits bits = {pObu + obu.nPayload, obu.cbPayload};
    unsigned nProfile = Read(&bits, 3);
    Read(&bits, 1);  // still_picture
    unsigned nLevel, nTier = 0;
    if (Read(&bits, 1)) {  // reduced_still_picture_header
        nLevel = Read(&bits, 5);
    } else {
        if (Read(&bits, 1)) return false;  // timing_info_present_flag: never asked for
        bool bDisplayDelay = Read(&bits, 1) != 0;
        Read(&bits, 5);   // operating_points_cnt_minus_1
        Read(&bits, 12);  // operating_point_idc[0]
        nLevel = Read(&bits, 5);
        if (nLevel > 7) nTier = Read(&bits, 1);
        if (bDisplayDelay && Read(&bits, 1)) Read(&bits, 4);
    }
    if (bits.bShort || nProfile != 0) return false;
    // 8 bits, not monochrome, 4:2:0 (both subsampled), chroma position unknown.
    *pRecord = {0x81, (uint8_t)(nProfile << 5 | nLevel), (uint8_t)(nTier << 7 | 0x0C), 0};
    pRecord->insert(pRecord->end(), pObu, pObu + obu.cbWhole);
    return true;
}

void Av1DropTemporalDelimiters(const uint8_t *p, size_t cb, std::vector<uint8_t> *pOut) {
    pOut->clear();
    Obu obu;
    size_t n = 0;
    while (n < cb && ReadObu(p + n, cb - n, &obu)) {
        if (obu.nType != kObuTemporalDelimiter)
            pOut->insert(pOut->end(), p + n, p + n + obu.cbWhole);
        n += obu.cbWhole;
    }
    pOut->insert(pOut->end(), p + n, p + cb);  // anything unreadable stays as it was
}
