// SPDX-License-Identifier: MIT
// The AV1 pieces the containers need from an encoder's OBUs (low-overhead
// format: every OBU carries its size).
#ifndef PELLUNA_OUTPUT_AV1_CONFIG_H
#define PELLUNA_OUTPUT_AV1_CONFIG_H

#include <cstddef>
#include <cstdint>
#include <vector>

// The AV1CodecConfigurationRecord (av1C, also WebM's CodecPrivate) for a
// sequence header OBU of 8-bit 4:2:0 (profile 0): four bytes, then the OBU.
// False when the OBU is not such a sequence header.
bool Av1ConfigRecord(const uint8_t *pObu, size_t cb, std::vector<uint8_t> *pRecord);

// The OBUs of a temporal unit without its temporal delimiters, which MP4
// and WebM samples leave out.
void Av1DropTemporalDelimiters(const uint8_t *p, size_t cb, std::vector<uint8_t> *pOut);

#endif  // PELLUNA_OUTPUT_AV1_CONFIG_H
