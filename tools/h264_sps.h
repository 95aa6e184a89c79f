// Rewriting the frame cropping of an H.264 sequence parameter set, so the
// decoded picture is the picture's own size, not the encoder's coded one.
#ifndef PELLUNA_TOOLS_H264_SPS_H
#define PELLUNA_TOOLS_H264_SPS_H

#include <cstdint>
#include <vector>

// The NAL unit *pSps (header byte first, no start code) with its cropping
// set to show w x h from the top left (even sizes: 4:2:0 crops in twos).
// False, and *pSps untouched, when it cannot be read (an SPS this writer
// does not know, or a picture larger than the coded one).
bool H264SetCropping(std::vector<uint8_t> *pSps, int w, int h);

#endif  // PELLUNA_TOOLS_H264_SPS_H
