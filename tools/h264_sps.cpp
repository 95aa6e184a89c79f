// The SPS is read field by field up to its cropping, which is written
// anew; every bit after it (the VUI) is copied as it was.
#include "h264_sps.h"

#include <cstddef>

namespace {

struct BitReader {
    const std::vector<uint8_t> *p;
    size_t nBit = 0;
    bool bShort = false;
    unsigned Bit() {
        if (nBit / 8 >= p->size()) {
            bShort = true;
            return 0;
        }
        unsigned v = ((*p)[nBit / 8] >> (7 - nBit % 8)) & 1;
        ++nBit;
        return v;
    }
    unsigned Bits(int n) {
        unsigned v = 0;
        while (n-- > 0) v = (v << 1) | Bit();
        return v;
    }
    unsigned Ue() {  // Exp-Golomb
        int nZeros = 0;
        while (!Bit() && !bShort) {
            if (++nZeros > 31) return bShort = true, 0;
        }
        return (unsigned)((1ull << nZeros) - 1 + Bits(nZeros));
    }
};

struct BitWriter {
    std::vector<uint8_t> bytes;
    size_t nBit = 0;
    void Bit(unsigned v) {
        if (nBit % 8 == 0) bytes.push_back(0);
        if (v) bytes.back() |= (uint8_t)(0x80 >> (nBit % 8));
        ++nBit;
    }
    void Bits(unsigned v, int n) {
        while (n-- > 0) Bit((v >> n) & 1);
    }
    void Ue(unsigned v) {
        uint64_t n = (uint64_t)v + 1;
        int nBits = 0;
        while ((n >> nBits) > 1) ++nBits;
        Bits(0, nBits);
        for (int i = nBits; i >= 0; --i) Bit((unsigned)(n >> i) & 1);
    }
};

// Copies the fields from r to w: n bits, or one Exp-Golomb number.
void CopyBits(BitReader *r, BitWriter *w, int n) { w->Bits(r->Bits(n), n); }
unsigned CopyUe(BitReader *r, BitWriter *w) {
    unsigned v = r->Ue();
    w->Ue(v);
    return v;
}

// NAL unit payload without and with emulation prevention bytes.
std::vector<uint8_t> Unescape(const std::vector<uint8_t> &nal) {
    std::vector<uint8_t> out;
    int nZeros = 0;
    for (uint8_t b : nal) {
        if (nZeros >= 2 && b == 3) {
            nZeros = 0;
            continue;
        }
        nZeros = b == 0 ? nZeros + 1 : 0;
        out.push_back(b);
    }
    return out;
}
std::vector<uint8_t> Escape(const std::vector<uint8_t> &rbsp) {
    std::vector<uint8_t> out;
    int nZeros = 0;
    for (uint8_t b : rbsp) {
        if (nZeros >= 2 && b <= 3) {
            out.push_back(3);
            nZeros = 0;
        }
        nZeros = b == 0 ? nZeros + 1 : 0;
        out.push_back(b);
    }
    return out;
}

}  // namespace

bool H264SetCropping(std::vector<uint8_t> *pSps, int w, int h) {
    std::vector<uint8_t> rbsp = Unescape(*pSps);
    BitReader r = {&rbsp};
    BitWriter out;
    CopyBits(&r, &out, 8);  // NAL header
    unsigned nProfile = r.Bits(8);
    out.Bits(nProfile, 8);
    CopyBits(&r, &out, 16);  // constraint flags, level
    CopyUe(&r, &out);        // seq_parameter_set_id
    // High profiles carry chroma and scaling fields here; openh264's Main
    // and Baseline do not, and anything else is left alone.
    if (nProfile != 66 && nProfile != 77 && nProfile != 88) return false;
    CopyUe(&r, &out);  // log2_max_frame_num_minus4
    unsigned nPocType = CopyUe(&r, &out);
    if (nPocType == 0) {
        CopyUe(&r, &out);  // log2_max_pic_order_cnt_lsb_minus4
    } else if (nPocType == 1) {
        return false;  // not written by openh264
    }
    CopyUe(&r, &out);       // max_num_ref_frames
    CopyBits(&r, &out, 1);  // gaps_in_frame_num_value_allowed_flag
    unsigned nWidthMbs = CopyUe(&r, &out) + 1;
    unsigned nHeightUnits = CopyUe(&r, &out) + 1;
    unsigned bFrameMbsOnly = r.Bit();
    out.Bit(bFrameMbsOnly);
    if (!bFrameMbsOnly) return false;
    CopyBits(&r, &out, 1);  // direct_8x8_inference_flag
    if (r.Bit()) {          // the old cropping, dropped
        for (int i = 0; i < 4; ++i) r.Ue();
    }
    unsigned nCodedWidth = nWidthMbs * 16, nCodedHeight = nHeightUnits * 16;
    if (r.bShort || w < 2 || h < 2 || (w & 1) || (h & 1) || (unsigned)w > nCodedWidth ||
        (unsigned)h > nCodedHeight) {
        return false;
    }
    bool bCrop = (unsigned)w != nCodedWidth || (unsigned)h != nCodedHeight;
    out.Bit(bCrop);
    if (bCrop) {  // in twos for 4:2:0
        out.Ue(0);
        out.Ue((nCodedWidth - (unsigned)w) / 2);
        out.Ue(0);
        out.Ue((nCodedHeight - (unsigned)h) / 2);
    }
    // The rest, the VUI and the stop bit included, as it was.
    while (r.nBit < rbsp.size() * 8) out.Bit(r.Bit());
    // Trailing zero bits of the last byte beyond the stop bit are padding.
    while (!out.bytes.empty() && out.bytes.back() == 0) out.bytes.pop_back();
    *pSps = Escape(out.bytes);
    return true;
}
