// SPDX-License-Identifier: MIT
// GIF through giflib: the first frame on the logical screen. Each pixel is
// its palette colour, the transparent index too (alpha is dropped, as for
// PNG); the screen outside the frame is black, as a transparent canvas
// with its alpha dropped. An index past the palette is black. Rows are
// read one at a time, so the decoder's memory is a row; a frame larger
// than the pixel cap is refused before its rows, parts of the frame off
// the screen are decoded and dropped. A damaged or truncated first frame
// is an error; what follows it is not read.
#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "picture_decode.h"

namespace {

// The file image being read.
struct GifSource {
    const uint8_t *pData;
    size_t cbData;
    size_t nOffset;
};

// giflib takes a short read as the end of the file.
int ReadBytes(GifFileType *pGif, GifByteType *pOut, int cb) {
    GifSource *pSrc = static_cast<GifSource *>(pGif->UserData);
    size_t n = pSrc->cbData - pSrc->nOffset;
    if (cb < 0) return 0;
    if ((size_t)cb < n) n = (size_t)cb;
    std::memcpy(pOut, pSrc->pData + pSrc->nOffset, n);
    pSrc->nOffset += n;
    return (int)n;
}

std::string GifWhy(int nError) {
    const char *psz = GifErrorString(nError);
    return psz != nullptr ? psz : "the GIF is damaged";
}

// Skips the records before the first image: extensions, whose blocks are
// read and dropped. False with the reason at an error or at the end.
bool FindFirstImage(GifFileType *pGif, std::string *pWhy) {
    for (;;) {
        GifRecordType nType;
        if (DGifGetRecordType(pGif, &nType) == GIF_ERROR) return *pWhy = GifWhy(pGif->Error), false;
        if (nType == IMAGE_DESC_RECORD_TYPE) return true;
        if (nType == TERMINATE_RECORD_TYPE) return *pWhy = "the GIF holds no image", false;
        if (nType != EXTENSION_RECORD_TYPE) return *pWhy = "the GIF is damaged", false;
        int nCode;
        GifByteType *pBlock;
        if (DGifGetExtension(pGif, &nCode, &pBlock) == GIF_ERROR)
            return *pWhy = GifWhy(pGif->Error), false;
        while (pBlock != nullptr) {
            if (DGifGetExtensionNext(pGif, &pBlock) == GIF_ERROR)
                return *pWhy = GifWhy(pGif->Error), false;
        }
    }
}

// The file row of each row read: in order, or in the four passes of an
// interlaced frame (every 8th from 0, every 8th from 4, every 4th from 2,
// every 2nd from 1).
std::vector<int> RowOrder(int nRows, bool bInterlaced) {
    std::vector<int> order;
    if (!bInterlaced) {
        for (int y = 0; y < nRows; ++y) order.push_back(y);
        return order;
    }
    const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int nPass = 0; nPass < 4; ++nPass) {
        for (int y = kStart[nPass]; y < nRows; y += kStep[nPass]) order.push_back(y);
    }
    return order;
}

// Reads the first frame's rows into the picture, which is already black.
bool ReadFrame(GifFileType *pGif, Picture *pPicture, std::string *pWhy) {
    const GifImageDesc &desc = pGif->Image;
    const ColorMapObject *pMap = desc.ColorMap != nullptr ? desc.ColorMap : pGif->SColorMap;
    if (pMap == nullptr) return *pWhy = "the GIF has no colour table", false;
    if (desc.Width <= 0 || desc.Height <= 0) return *pWhy = "the GIF's first frame is empty", false;
    if ((int64_t)desc.Width * desc.Height > kPictureMaxPixels) {
        *pWhy = "the GIF's first frame is " + std::to_string(desc.Width) + " x " +
                std::to_string(desc.Height) + ", over the cap of " +
                std::to_string(kPictureMaxPixels) + " pixels";
        return false;
    }
    std::vector<GifPixelType> line((size_t)desc.Width);
    for (int nRow : RowOrder(desc.Height, desc.Interlace)) {
        if (DGifGetLine(pGif, line.data(), desc.Width) == GIF_ERROR)
            return *pWhy = GifWhy(pGif->Error), false;
        int y = desc.Top + nRow;
        if (y >= pPicture->nHeight) continue;
        uint8_t *pOut = PictureRow(pPicture, y);
        for (int x = 0; x < desc.Width && desc.Left + x < pPicture->nWidth; ++x) {
            if (line[(size_t)x] >= pMap->ColorCount) continue;
            const GifColorType &c = pMap->Colors[line[(size_t)x]];
            uint8_t *p = pOut + 3 * (size_t)(desc.Left + x);
            p[0] = c.Blue;
            p[1] = c.Green;
            p[2] = c.Red;
        }
    }
    return true;
}

bool Decode(GifFileType *pGif, Picture *pPicture, std::string *pWhy) {
    if (!PictureSetSize(pGif->SWidth, pGif->SHeight, pPicture, pWhy)) return false;
    if (!FindFirstImage(pGif, pWhy)) return false;
    if (DGifGetImageDesc(pGif) == GIF_ERROR) return *pWhy = GifWhy(pGif->Error), false;
    pPicture->bgr.assign((size_t)pPicture->nStride * (size_t)pPicture->nHeight, 0);
    return ReadFrame(pGif, pPicture, pWhy);
}

}  // namespace

bool DecodeGif(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy) {
    GifSource src = {pData, cbData, 0};
    int nError = 0;
    GifFileType *pGif = DGifOpen(&src, ReadBytes, &nError);
    if (pGif == nullptr) return *pWhy = GifWhy(nError), false;
    bool bOk = Decode(pGif, pPicture, pWhy);
    DGifCloseFile(pGif, &nError);
    return bOk;
}
