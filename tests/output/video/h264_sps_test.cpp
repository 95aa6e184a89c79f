// SPDX-License-Identifier: MIT
// The SPS rewriter on the encoder's own parameter sets and on ones it never
// writes: every answer either a parameter set a reader takes to its stop
// bit, with the fields asked for, or false and the input untouched.
#include <gtest/gtest.h>

#include "h264_sps.h"
#include "video_read.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// openh264's SPS (Main profile, VUI with BT.709 colour) for a 16 x 16 and a
// 336 x 208 coded picture, the latter cropped by openh264 to 334 x 202.
const Bytes kSps16 = {0x67, 0x4D, 0x4C, 0x0A, 0x8C, 0x8D, 0x4E, 0x4D,
                      0x40, 0x40, 0x40, 0x41, 0xE1, 0x10, 0x8D, 0x40};
const Bytes kSps336 = {0x67, 0x4D, 0x4C, 0x0D, 0x8C, 0x8D, 0x40, 0xA8, 0xDB, 0x52,
                       0x4D, 0x40, 0x40, 0x40, 0x41, 0xE1, 0x10, 0x8D, 0x40};

// An SPS of Main profile written field by field: no VUI, and a stop bit
// only if asked for. Emulation prevention bytes are added.
Bytes MakeSps(unsigned nWidthMbsMinus1, unsigned nHeightMbsMinus1, bool bStopBit) {
    std::vector<bool> bits;
    auto put = [&](uint64_t v, int n) {
        while (n-- > 0) bits.push_back((v >> n) & 1);
    };
    auto ue = [&](uint64_t v) {
        int n = 0;
        while ((v + 1) >> (n + 1)) ++n;
        put(0, n);
        put(v + 1, n + 1);
    };
    put(0x67, 8);
    put(77, 8);
    put(0x40, 8);  // constraint flags
    put(30, 8);    // level
    ue(0);         // seq_parameter_set_id
    ue(0);         // log2_max_frame_num_minus4
    ue(2);         // pic_order_cnt_type
    ue(1);         // max_num_ref_frames
    put(0, 1);
    ue(nWidthMbsMinus1);
    ue(nHeightMbsMinus1);
    put(1, 1);  // frame_mbs_only_flag
    put(1, 1);  // direct_8x8_inference_flag
    put(0, 1);  // frame_cropping_flag
    put(0, 1);  // vui_parameters_present_flag
    if (bStopBit) put(1, 1);
    while (bits.size() % 8) bits.push_back(false);
    Bytes rbsp, nal;
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t b = 0;
        for (size_t j = 0; j < 8; ++j) b = (uint8_t)(b << 1 | bits[i + j]);
        rbsp.push_back(b);
    }
    int nZeros = 0;
    for (uint8_t b : rbsp) {
        if (nZeros >= 2 && b <= 3) nal.push_back(3), nZeros = 0;
        nZeros = b == 0 ? nZeros + 1 : 0;
        nal.push_back(b);
    }
    return nal;
}

TEST(H264Sps, RewritesCroppingAndSitingOrRefuses) {
    Bytes high = kSps16;
    high[1] = 100;  // High profile has chroma fields before the size
    Bytes noStop(kSps16.begin(), kSps16.end() - 1);
    noStop.push_back(0x00);  // for 0x40, which held the stop bit
    struct Case {
        const char *pszName;
        Bytes sps;
        int w, h;
        bool bOk;
        long long nRight, nBottom;  // the new crop, in twos
        int nPrimaries;             // kept from the VUI; -1: no colour given
    };
    const Case kCases[] = {
        {"16 grown from 4 x 4", kSps16, 4, 4, true, 6, 6, 1},
        {"16 shown whole", kSps16, 16, 16, true, 0, 0, 1},
        {"336 x 208 to 334 x 202", kSps336, 334, 202, true, 1, 3, 1},
        {"336 x 208 to 2 x 2", kSps336, 2, 2, true, 167, 103, 1},
        {"no VUI", MakeSps(19, 14, true), 318, 238, true, 1, 1, -1},
        {"wider than coded", kSps16, 18, 16, false, 0, 0, 0},
        {"odd width", kSps16, 5, 4, false, 0, 0, 0},
        {"no width", kSps16, 0, 4, false, 0, 0, 0},
        {"High profile", high, 4, 4, false, 0, 0, 0},
        {"cut short", Bytes(kSps16.begin(), kSps16.begin() + 7), 4, 4, false, 0, 0, 0},
        {"empty", Bytes(), 4, 4, false, 0, 0, 0},
        // 814,744,463 macroblocks: 16 times that wraps 32 bits to 151,009,520.
        {"width wrapping 32 bits", MakeSps(814744462, 0, true), 16, 16, false, 0, 0, 0},
        {"greatest width", MakeSps(0xFFFFFFFEu, 0, true), 16, 16, false, 0, 0, 0},
        // Without a stop bit the end of the new bottom crop was cut off.
        {"no stop bit, no VUI", MakeSps(0, 24, false), 16, 2, false, 0, 0, 0},
        {"no stop bit, VUI", noStop, 4, 4, false, 0, 0, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Bytes sps = c.sps;
        H264SpsFields fields;
        fields.nWidth = c.w;
        fields.nHeight = c.h;
        bool bOk = H264RewriteSps(&sps, fields);
        EXPECT_EQ(bOk, c.bOk);
        if (!c.bOk) {
            EXPECT_EQ(sps, c.sps);
        }
        if (!bOk || !c.bOk) continue;
        SpsInfo before = ReadSps(c.sps), after = ReadSps(sps);
        ASSERT_TRUE(after.bOk);
        EXPECT_EQ(after.nWidthMbs, before.nWidthMbs);
        EXPECT_EQ(after.nHeightMbs, before.nHeightMbs);
        EXPECT_EQ(std::vector<long long>(after.crop, after.crop + 4),
                  (std::vector<long long>{0, c.nRight, 0, c.nBottom}));
        EXPECT_EQ(std::vector<int>(after.colour, after.colour + 4),
                  std::vector<int>(before.colour, before.colour + 4));
        EXPECT_EQ(after.colour[0], c.nPrimaries);
        EXPECT_EQ(std::vector<int>(after.chromaLoc, after.chromaLoc + 2), (std::vector<int>{1, 1}));
        // Everything else as it was: once rewritten, a rewrite changes nothing.
        Bytes again = sps;
        ASSERT_TRUE(H264RewriteSps(&again, fields));
        EXPECT_EQ(again, sps);
    }
}

// The siting asked for replaces one already there.
TEST(H264Sps, SitingReplacesTheOldOne) {
    Bytes sps = kSps16;
    H264SpsFields fields;
    fields.nWidth = fields.nHeight = 16;
    fields.nChromaLocType = 3;
    ASSERT_TRUE(H264RewriteSps(&sps, fields));
    fields.nChromaLocType = 1;
    ASSERT_TRUE(H264RewriteSps(&sps, fields));
    SpsInfo info = ReadSps(sps);
    ASSERT_TRUE(info.bOk);
    EXPECT_EQ(std::vector<int>(info.chromaLoc, info.chromaLoc + 2), (std::vector<int>{1, 1}));
    EXPECT_EQ(info.colour[2], 1);
}

}  // namespace
