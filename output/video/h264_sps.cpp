// SPDX-License-Identifier: MIT
// The SPS is copied field by field to its end, the cropping and the VUI's
// chroma siting written anew; the stop bit must follow the last field.
#include "h264_sps.h"

#include <cstddef>
#include <string>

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
void CopyBits(BitReader *r, BitWriter *w, int n) {
    while (n-- > 0) w->Bit(r->Bit());
}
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

// The position of the stop bit (the last 1 bit of the payload), or npos.
size_t StopBit(const std::vector<uint8_t> &rbsp) {
    for (size_t i = rbsp.size(); i-- > 0;) {
        for (int nBit = 0; nBit < 8; ++nBit) {
            if (rbsp[i] >> nBit & 1) return i * 8 + (size_t)(7 - nBit);
        }
    }
    return std::string::npos;
}

// A flag, copied; and whether it was set.
bool CopyFlag(BitReader *r, BitWriter *out) {
    unsigned v = r->Bit();
    out->Bit(v);
    return v != 0;
}

// hrd_parameters(), copied. False for more CPBs than there may be.
bool CopyHrd(BitReader *r, BitWriter *out) {
    unsigned nCpbs = CopyUe(r, out) + 1;
    if (nCpbs > 32) return false;
    CopyBits(r, out, 8);  // bit_rate_scale, cpb_size_scale
    for (unsigned i = 0; i < nCpbs && !r->bShort; ++i) {
        CopyUe(r, out);  // bit_rate_value_minus1
        CopyUe(r, out);  // cpb_size_value_minus1
        CopyBits(r, out, 1);
    }
    CopyBits(r, out, 20);  // four delay and offset lengths
    return true;
}

// The VUI copied field by field, its chroma siting written anew. False on
// a field it cannot take.
bool RewriteVui(BitReader *r, BitWriter *out, unsigned nChromaLocType) {
    if (CopyFlag(r, out)) {  // aspect_ratio_info_present_flag
        unsigned nIdc = r->Bits(8);
        out->Bits(nIdc, 8);
        if (nIdc == 255) CopyBits(r, out, 32);  // sar_width, sar_height
    }
    if (CopyFlag(r, out)) CopyBits(r, out, 1);       // overscan_appropriate_flag
    if (CopyFlag(r, out)) {                          // video_signal_type_present_flag
        CopyBits(r, out, 4);                         // video_format, video_full_range_flag
        if (CopyFlag(r, out)) CopyBits(r, out, 24);  // colour description
    }
    if (r->Bit()) {  // the old chroma_loc_info, dropped
        r->Ue();
        r->Ue();
    }
    out->Bit(1);
    out->Ue(nChromaLocType);
    out->Ue(nChromaLocType);
    if (CopyFlag(r, out)) CopyBits(r, out, 65);  // timing: tick, time scale, fixed rate
    bool bNalHrd = CopyFlag(r, out);
    if (bNalHrd && !CopyHrd(r, out)) return false;
    bool bVclHrd = CopyFlag(r, out);
    if (bVclHrd && !CopyHrd(r, out)) return false;
    if (bNalHrd || bVclHrd) CopyBits(r, out, 1);  // low_delay_hrd_flag
    CopyBits(r, out, 1);                          // pic_struct_present_flag
    if (CopyFlag(r, out)) {                       // bitstream_restriction_flag
        CopyBits(r, out, 1);
        for (int i = 0; i < 6; ++i) CopyUe(r, out);
    }
    return true;
}

// A VUI of nothing but the chroma siting, for an SPS that had none.
void WriteVui(BitWriter *out, unsigned nChromaLocType) {
    out->Bits(0, 3);  // no aspect ratio, overscan or video signal type
    out->Bit(1);
    out->Ue(nChromaLocType);
    out->Ue(nChromaLocType);
    // No timing, HRD parameters, picture structure or bitstream restriction.
    out->Bits(0, 5);
}

}  // namespace

bool H264RewriteSps(std::vector<uint8_t> *pSps, const H264SpsFields &fields) {
    std::vector<uint8_t> rbsp = Unescape(*pSps);
    size_t nStop = StopBit(rbsp);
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
    // In 64 bits: a side of 2^32 - 1 macroblocks is 16 times that.
    uint64_t nCodedWidth = ((uint64_t)CopyUe(&r, &out) + 1) * 16;
    uint64_t nCodedHeight = ((uint64_t)CopyUe(&r, &out) + 1) * 16;
    unsigned bFrameMbsOnly = r.Bit();
    out.Bit(bFrameMbsOnly);
    if (!bFrameMbsOnly) return false;
    CopyBits(&r, &out, 1);  // direct_8x8_inference_flag
    if (r.Bit()) {          // the old cropping, dropped
        for (int i = 0; i < 4; ++i) r.Ue();
    }
    const int w = fields.nWidth, h = fields.nHeight;
    if (r.bShort || w < 2 || h < 2 || (w & 1) || (h & 1) || (uint64_t)w > nCodedWidth ||
        (uint64_t)h > nCodedHeight || fields.nChromaLocType < 0 || fields.nChromaLocType > 5) {
        return false;
    }
    // Offsets in twos for 4:2:0; each must fit an Exp-Golomb number.
    uint64_t nRight = (nCodedWidth - (uint64_t)w) / 2, nBottom = (nCodedHeight - (uint64_t)h) / 2;
    if (nRight > 0xFFFFFFFEu || nBottom > 0xFFFFFFFEu) return false;
    bool bCrop = nRight != 0 || nBottom != 0;
    out.Bit(bCrop);
    if (bCrop) {
        out.Ue(0);
        out.Ue((unsigned)nRight);
        out.Ue(0);
        out.Ue((unsigned)nBottom);
    }
    out.Bit(1);  // vui_parameters_present_flag
    if (r.Bit()) {
        if (!RewriteVui(&r, &out, (unsigned)fields.nChromaLocType)) return false;
    } else {
        WriteVui(&out, (unsigned)fields.nChromaLocType);
    }
    // Then the stop bit, and nothing after it but the padding.
    if (r.bShort || r.nBit != nStop) return false;
    out.Bit(1);
    while (out.nBit % 8) out.Bit(0);
    *pSps = Escape(out.bytes);
    return true;
}
