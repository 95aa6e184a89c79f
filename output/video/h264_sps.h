// SPDX-License-Identifier: MIT
// Rewriting an H.264 sequence parameter set: the frame cropping, so the
// decoded picture is the picture's own size, not the encoder's coded one,
// and the chroma siting the encoder has no setting for.
#ifndef PELLUNA_OUTPUT_H264_SPS_H
#define PELLUNA_OUTPUT_H264_SPS_H

#include <cstdint>
#include <vector>

// What is written into the SPS.
struct H264SpsFields {
    int nWidth = 0;   // the cropping: show w x h from the top left (even
    int nHeight = 0;  // sizes: 4:2:0 crops in twos)
    // chroma_sample_loc_type of both fields (0..5; 1: centred between
    // the two rows of luma it covers, left and right alike), in the VUI.
    int nChromaLocType = 1;
};

// The NAL unit *pSps (header byte first, no start code) with those fields.
// False, and *pSps untouched, when it cannot be read (an SPS this writer
// does not know, one cut short or without its stop bit, or a picture
// larger than the coded one).
bool H264RewriteSps(std::vector<uint8_t> *pSps, const H264SpsFields &fields);

#endif  // PELLUNA_OUTPUT_H264_SPS_H
