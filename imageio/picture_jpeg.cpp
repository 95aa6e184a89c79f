// SPDX-License-Identifier: MIT
// JPEG through libjpeg-turbo: baseline, progressive and arithmetic-coded,
// grey, colour and CMYK (YCCK too, and Adobe's inverted CMYK), 8-bit
// samples only. Any warning (corrupt data, a premature end) is an error,
// so no picture is ever made of filler; progressive decoding may use at most
// the decoder memory cap.
//
// libjpeg reports errors by longjmp, so each call into it sits in a small
// function that holds nothing with a destructor.
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "picture_decode.h"

namespace {

// More scans than any real progressive file has; each costs a full pass.
const int kMaxScans = 256;

struct JpegErrors {
    jpeg_error_mgr mgr;
    jpeg_progress_mgr progress;
    jmp_buf jump;
    char szWhy[JMSG_LENGTH_MAX + 64];
};

JpegErrors *ErrorsOf(j_common_ptr pInfo) { return reinterpret_cast<JpegErrors *>(pInfo->err); }

void OnError(j_common_ptr pInfo) {
    JpegErrors *pErr = ErrorsOf(pInfo);
    if (pErr->mgr.msg_code == JERR_BAD_PRECISION) {
        std::snprintf(pErr->szWhy, sizeof pErr->szWhy, "%d-bit JPEG is not read, only 8-bit",
                      pErr->mgr.msg_parm.i[0]);
    } else if (pErr->mgr.msg_code == JERR_NO_BACKING_STORE) {
        std::snprintf(pErr->szWhy, sizeof pErr->szWhy,
                      "decoding needs more memory than the cap of %lld bytes",
                      (long long)kPictureMaxDecodeBytes);
    } else {
        pInfo->err->format_message(pInfo, pErr->szWhy);
    }
    longjmp(pErr->jump, 1);
}

// Level -1 is a warning about the data; the others are trace output.
void OnMessage(j_common_ptr pInfo, int nLevel) {
    if (nLevel < 0) OnError(pInfo);
}

void OnProgress(j_common_ptr pInfo) {
    j_decompress_ptr pDec = reinterpret_cast<j_decompress_ptr>(pInfo);
    if (pDec->input_scan_number <= kMaxScans) return;
    JpegErrors *pErr = ErrorsOf(pInfo);
    std::snprintf(pErr->szWhy, sizeof pErr->szWhy, "more than %d scans", kMaxScans);
    longjmp(pErr->jump, 1);
}

bool Create(j_decompress_ptr pDec) {
    if (setjmp(ErrorsOf((j_common_ptr)pDec)->jump)) return false;
    jpeg_create_decompress(pDec);
    pDec->mem->max_memory_to_use = (long)kPictureMaxDecodeBytes;
    return true;
}

bool ReadHeader(j_decompress_ptr pDec, const uint8_t *pData, size_t cbData) {
    if (setjmp(ErrorsOf((j_common_ptr)pDec)->jump)) return false;
    jpeg_mem_src(pDec, pData, (unsigned long)cbData);
    jpeg_read_header(pDec, TRUE);
    bool bCmyk = pDec->jpeg_color_space == JCS_CMYK || pDec->jpeg_color_space == JCS_YCCK;
    pDec->out_color_space = bCmyk ? JCS_CMYK : JCS_EXT_BGR;
    return true;
}

// libjpeg gives CMYK as it is stored; Adobe's files store it inverted
// (255 is no ink), and an Adobe marker says which a file has.
void CmykToBgr(const uint8_t *pCmyk, uint8_t *pBgr, int nWidth, bool bInverted) {
    const unsigned nFlip = bInverted ? 0 : 255;
    for (int x = 0; x < nWidth; ++x, pCmyk += 4, pBgr += 3) {
        unsigned nK = pCmyk[3] ^ nFlip;
        for (int k = 0; k < 3; ++k) pBgr[2 - k] = (uint8_t)(((pCmyk[k] ^ nFlip) * nK + 127) / 255);
    }
}

bool Start(j_decompress_ptr pDec) {
    if (setjmp(ErrorsOf((j_common_ptr)pDec)->jump)) return false;
    jpeg_start_decompress(pDec);
    if (pDec->output_components != (pDec->out_color_space == JCS_CMYK ? 4 : 3)) {
        ERREXIT(pDec, JERR_CONVERSION_NOTIMPL);
    }
    return true;
}

bool ReadRow(j_decompress_ptr pDec, uint8_t *pRow) {
    if (setjmp(ErrorsOf((j_common_ptr)pDec)->jump)) return false;
    JSAMPROW row = pRow;
    if (jpeg_read_scanlines(pDec, &row, 1) != 1) ERREXIT(pDec, JERR_INPUT_EMPTY);
    return true;
}

bool Finish(j_decompress_ptr pDec) {
    if (setjmp(ErrorsOf((j_common_ptr)pDec)->jump)) return false;
    jpeg_finish_decompress(pDec);
    return true;
}

// The rows are added as they are decoded, so a file that ends early never
// costs the memory of the size it declares.
bool Decode(j_decompress_ptr pDec, const uint8_t *pData, size_t cbData, Picture *pPicture,
            std::string *pWhy) {
    const char *pszWhy = ErrorsOf((j_common_ptr)pDec)->szWhy;
    if (!ReadHeader(pDec, pData, cbData)) return *pWhy = pszWhy, false;
    if (!PictureSetSize(pDec->image_width, pDec->image_height, pPicture, pWhy)) return false;
    if (!Start(pDec)) return *pWhy = pszWhy, false;
    size_t cbStride = (size_t)pPicture->nStride;
    bool bCmyk = pDec->out_color_space == JCS_CMYK;
    std::vector<uint8_t> cmyk(bCmyk ? (size_t)pPicture->nWidth * 4 : 0);
    for (int y = 0; y < pPicture->nHeight; ++y) {
        pPicture->bgr.resize(cbStride * (size_t)(y + 1));
        uint8_t *pRow = PictureRow(pPicture, y);
        if (!ReadRow(pDec, bCmyk ? cmyk.data() : pRow)) return *pWhy = pszWhy, false;
        if (bCmyk) CmykToBgr(cmyk.data(), pRow, pPicture->nWidth, pDec->saw_Adobe_marker);
    }
    if (!Finish(pDec)) return *pWhy = pszWhy, false;
    return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy) {
    jpeg_decompress_struct dec;
    JpegErrors errors;
    dec.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = OnError;
    errors.mgr.emit_message = OnMessage;
    errors.szWhy[0] = '\0';
    if (!Create(&dec)) return *pWhy = errors.szWhy, false;
    errors.progress.progress_monitor = OnProgress;
    dec.progress = &errors.progress;
    bool bOk = Decode(&dec, pData, cbData, pPicture, pWhy);
    jpeg_destroy_decompress(&dec);
    return bOk;
}
