// SPDX-License-Identifier: MIT
// Reading a picture file and handing it to the decoder its first bytes name,
// from the one table of formats read.
#include "picture_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "picture_decode.h"

namespace {

typedef bool (*DECODE_FN)(const uint8_t *, size_t, Picture *, std::string *);

bool StartsWith(const uint8_t *pData, size_t cbData, const char *pszMagic, size_t cbMagic) {
    return cbData >= cbMagic && std::memcmp(pData, pszMagic, cbMagic) == 0;
}

bool IsPng(const uint8_t *p, size_t cb) { return StartsWith(p, cb, "\x89PNG\r\n\x1a\n", 8); }
bool IsJpeg(const uint8_t *p, size_t cb) { return StartsWith(p, cb, "\xff\xd8", 2); }
bool IsGif(const uint8_t *p, size_t cb) { return StartsWith(p, cb, "GIF8", 4); }
bool IsWebp(const uint8_t *p, size_t cb) {
    return StartsWith(p, cb, "RIFF", 4) && cb >= 12 && std::memcmp(p + 8, "WEBP", 4) == 0;
}
bool IsBmp(const uint8_t *p, size_t cb) { return StartsWith(p, cb, "BM", 2); }
// P1 to P6: the text and bitmap forms too, which the reader refuses by name.
bool IsPnm(const uint8_t *p, size_t cb) {
    return cb >= 2 && p[0] == 'P' && p[1] >= '1' && p[1] <= '6';
}

// The formats read: the name messages use, the file name endings that
// claim the format, how its first bytes show it, and its decoder.
struct PictureFormat {
    const char *pszName;
    const char *apszEndings[4];  // lower case; the rest NULL
    bool (*pfnIsMagic)(const uint8_t *, size_t);
    DECODE_FN pfnDecode;
};

const PictureFormat kFormats[] = {
    {"PNG", {"png"}, IsPng, DecodePng},
    {"JPEG", {"jpg", "jpeg", "jpe", "jfif"}, IsJpeg, DecodeJpeg},
    {"GIF", {"gif"}, IsGif, DecodeGif},
    {"WebP", {"webp"}, IsWebp, DecodeWebp},
    {"BMP", {"bmp", "dib"}, IsBmp, DecodeBmp},
    {"PPM/PGM", {"ppm", "pgm", "pnm"}, IsPnm, DecodePnm},
};

// The format the first bytes show; NULL for anything else.
const PictureFormat *FormatOfBytes(const uint8_t *pData, size_t cbData) {
    for (const PictureFormat &format : kFormats) {
        if (format.pfnIsMagic(pData, cbData)) return &format;
    }
    return nullptr;
}

// The format the name's ending claims, in any case; NULL for none.
const PictureFormat *FormatOfName(const std::string &sName) {
    size_t nDot = sName.rfind('.');
    if (nDot == std::string::npos || sName.find('/', nDot) != std::string::npos) return nullptr;
    std::string sEnding;
    for (char c : sName.substr(nDot + 1)) sEnding += (char)std::tolower((unsigned char)c);
    for (const PictureFormat &format : kFormats) {
        for (const char *pszEnding : format.apszEndings) {
            if (pszEnding != nullptr && sEnding == pszEnding) return &format;
        }
    }
    return nullptr;
}

// Why bytes of no format read are refused: empty, not what the name
// claims, or a format not read (the list made from the table).
std::string NotAPicture(size_t cbData, const std::string &sName) {
    if (cbData == 0) return "the file is empty";
    const PictureFormat *pClaimed = FormatOfName(sName);
    if (pClaimed != nullptr) return std::string("not a ") + pClaimed->pszName + " file";
    std::string sList;
    const size_t nFormats = sizeof kFormats / sizeof kFormats[0];
    for (size_t i = 0; i < nFormats; ++i) {
        sList += i == 0 ? "" : i + 1 < nFormats ? ", " : " or ";
        sList += kFormats[i].pszName;
    }
    return "this format is not read: pictures may be " + sList;
}

std::string Reason(const std::string &sPath, int nError) {
    return "cannot read " + sPath + ": " + std::strerror(nError);
}

// Reads fd to its end: 0, an errno, or EFBIG past the file cap.
int ReadAll(int fd, std::vector<uint8_t> *pBytes) {
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if ((int64_t)(pBytes->size() + (size_t)n) > kPictureMaxFileBytes) return EFBIG;
        pBytes->insert(pBytes->end(), buf, buf + n);
    }
}

// The whole file, up to the cap.
bool ReadWholeFile(const std::string &sPath, std::vector<uint8_t> *pBytes, std::string *pError) {
    int fd = open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return *pError = Reason(sPath, errno), false;
    struct stat st;
    int nError = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    pBytes->clear();
    // A regular file tells its size: one over the cap is refused unread.
    if (nError == 0 && S_ISREG(st.st_mode)) {
        if (st.st_size > kPictureMaxFileBytes)
            nError = EFBIG;
        else
            pBytes->reserve((size_t)st.st_size);
    }
    if (nError == 0) nError = ReadAll(fd, pBytes);
    close(fd);
    if (nError == EFBIG) {
        *pError = "cannot decode " + sPath + ": the file is larger than the cap of " +
                  std::to_string(kPictureMaxFileBytes) + " bytes";
        return false;
    }
    if (nError != 0) return *pError = Reason(sPath, nError), false;
    return true;
}

}  // namespace

bool PictureSetSize(int64_t w, int64_t h, Picture *pPicture, std::string *pWhy) {
    std::string sSize = "picture is " + std::to_string(w) + " x " + std::to_string(h);
    if (w < 3 || h < 3) return *pWhy = sSize + ", smaller than 3 x 3", false;
    if (w > kPictureMaxSide || h > kPictureMaxSide) {
        *pWhy = sSize + ", over the cap of " + std::to_string(kPictureMaxSide) + " on a side";
        return false;
    }
    if (w * h > kPictureMaxPixels) {
        *pWhy = sSize + " (" + std::to_string(w * h) + " pixels), over the cap of " +
                std::to_string(kPictureMaxPixels) + " pixels";
        return false;
    }
    pPicture->nWidth = (int)w;
    pPicture->nHeight = (int)h;
    pPicture->nStride = (int)((w * 3 + 3) & ~int64_t(3));
    pPicture->bgr.clear();
    return true;
}

bool DecodePicture(const uint8_t *pData, size_t cbData, const std::string &sName, Picture *pPicture,
                   std::string *pError) {
    const PictureFormat *pFormat = FormatOfBytes(pData, cbData);
    std::string sWhy;
    if (pFormat == nullptr)
        sWhy = NotAPicture(cbData, sName);
    else if (pFormat->pfnDecode(pData, cbData, pPicture, &sWhy))
        return true;
    *pPicture = Picture();
    *pError = "cannot decode " + sName + ": " + sWhy;
    return false;
}

bool LoadPicture(const std::string &sPath, Picture *pPicture, std::string *pError) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(sPath, &bytes, pError)) return false;
    return DecodePicture(bytes.data(), bytes.size(), sPath, pPicture, pError);
}
