// Picture decoding through stb_image (Debian's libstb).
#include "picture_load.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <stb_image.h>

namespace {

// The decoded RGB pixels into BGR rows padded to 4 bytes.
void StorePicture(const unsigned char *pRgb, int w, int h, Picture *pPicture) {
    pPicture->nWidth = w;
    pPicture->nHeight = h;
    pPicture->nStride = (w * 3 + 3) & ~3;
    pPicture->bgr.assign((size_t)pPicture->nStride * (size_t)h, 0);
    for (int y = 0; y < h; ++y) {
        const unsigned char *pIn = pRgb + (size_t)y * (size_t)w * 3;
        uint8_t *pOut = pPicture->bgr.data() + (size_t)y * (size_t)pPicture->nStride;
        for (int x = 0; x < w; ++x) {
            pOut[3 * x + 0] = pIn[3 * x + 2];
            pOut[3 * x + 1] = pIn[3 * x + 1];
            pOut[3 * x + 2] = pIn[3 * x + 0];
        }
    }
}

bool CheckSize(const std::string &sPath, int w, int h, std::string *pError) {
    std::string sSize = std::to_string(w) + " x " + std::to_string(h);
    if (w < 3 || h < 3) {
        *pError = sPath + ": picture is " + sSize + ", smaller than 3 x 3";
        return false;
    }
    if (w > kPictureMaxSide || h > kPictureMaxSide) {
        *pError = sPath + ": picture is " + sSize + ", larger than " +
                  std::to_string(kPictureMaxSide) + " on a side";
        return false;
    }
    return true;
}

}  // namespace

bool LoadPicture(const std::string &sPath, Picture *pPicture, std::string *pError) {
    FILE *pFile = std::fopen(sPath.c_str(), "rb");
    if (pFile == nullptr) {
        *pError = "cannot read " + sPath + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fileno(pFile), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(pFile);
        *pError = "cannot read " + sPath + ": " + std::strerror(EISDIR);
        return false;
    }
    int w = 0, h = 0, nChannels = 0;
    bool bOk = stbi_info_from_file(pFile, &w, &h, &nChannels) != 0;
    if (bOk && !CheckSize(sPath, w, h, pError)) {
        std::fclose(pFile);
        return false;
    }
    unsigned char *pRgb = bOk ? stbi_load_from_file(pFile, &w, &h, &nChannels, 3) : nullptr;
    std::fclose(pFile);
    if (pRgb == nullptr) {
        *pError = "cannot decode " + sPath + ": " + stbi_failure_reason();
        return false;
    }
    StorePicture(pRgb, w, h, pPicture);
    stbi_image_free(pRgb);
    return true;
}
