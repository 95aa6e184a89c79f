// SPDX-License-Identifier: MIT
// What a recording needs from a surface's picture, without a library the
// wasm build could link: its cells as a PNG, and their SHA-256. Both read
// 24-bit BGR rows top-down, nStride bytes apart; plain C++ on any host.
#ifndef PELLUNA_PLATFORM_WEB_MODULE_SCRIPT_ENCODE_H
#define PELLUNA_PLATFORM_WEB_MODULE_SCRIPT_ENCODE_H

#include <stddef.h>
#include <stdint.h>

// A w x h RGB PNG of the cells, in a block from malloc (the caller frees
// it) of *pcb bytes; NULL if memory ran out or the size would not fit.
uint8_t *ScriptPng(const uint8_t *pBgr, int w, int h, int nStride, size_t *pcb);

// SHA-256 of the cells as RGB bytes, row after row, no padding.
void ScriptCellsSha256(const uint8_t *pBgr, int w, int h, int nStride, uint8_t digest[32]);

#endif  // PELLUNA_PLATFORM_WEB_MODULE_SCRIPT_ENCODE_H
