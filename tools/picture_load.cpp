// Reading a picture file and handing it to the decoder its first bytes name.
#include "picture_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "picture_decode.h"

namespace {

// Loads a picture in two stages: the file is read whole into memory under a byte cap, then its
// leading bytes pick one of several decoders that share this signature. PictureSetSize is the size
// check a decoder makes before it allocates pixels, as DecodeBmp does. A decoder gives only a bare
// reason, and DecodePicture puts the picture's name in front of it.
typedef bool (*DECODE_FN)(const uint8_t *, size_t, Picture *, std::string *);

bool StartsWith(const uint8_t *pData, size_t cbData, const char *pszMagic, size_t cbMagic) {
    // The length is tested first, so memcmp never reads beyond data shorter than the signature.
    return cbData >= cbMagic && std::memcmp(pData, pszMagic, cbMagic) == 0;
}

// The decoder for the format the signature shows; NULL for anything else.
DECODE_FN DecoderFor(const uint8_t *pData, size_t cbData) {
    if (StartsWith(pData, cbData, "\x89PNG\r\n\x1a\n", 8)) return DecodePng;
    if (StartsWith(pData, cbData, "\xff\xd8", 2)) return DecodeJpeg;
    if (StartsWith(pData, cbData, "BM", 2)) return DecodeBmp;
    if (cbData >= 2 && pData[0] == 'P' && pData[1] >= '1' && pData[1] <= '6') return DecodePnm;
    return nullptr;
}

std::string Reason(const std::string &sPath, int nError) {
    return "cannot read " + sPath + ": " + std::strerror(nError);
}

// Reads fd to its end: 0, an errno, or EFBIG past the file cap.
int ReadAll(int fd, std::vector<uint8_t> *pBytes) {
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        // A signal that arrives before any data is no failure, so the read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        // Checked before the append, so the buffer stays within the cap even for a pipe, or a file
        // that grew after fstat.
        if ((int64_t)(pBytes->size() + (size_t)n) > kPictureMaxFileBytes) return EFBIG;
        pBytes->insert(pBytes->end(), buf, buf + n);
    }
}

// The whole file, up to the cap.
bool ReadWholeFile(const std::string &sPath, std::vector<uint8_t> *pBytes, std::string *pError) {
    int fd = open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return *pError = Reason(sPath, errno), false;
    struct stat st;
    // A directory can be opened read-only, so it is turned away here with EISDIR.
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
    // Both sides are at most 16384 by now, so the 64-bit product is at most 268435456 and cannot
    // overflow.
    if (w * h > kPictureMaxPixels) {
        *pWhy = sSize + " (" + std::to_string(w * h) + " pixels), over the cap of " +
                std::to_string(kPictureMaxPixels) + " pixels";
        return false;
    }
    pPicture->nWidth = (int)w;
    pPicture->nHeight = (int)h;
    // Rounds the row up to a multiple of 4: a width of 5 needs 15 bytes, 15 + 3 is 18, and
    // clearing the low two bits leaves 16.
    pPicture->nStride = (int)((w * 3 + 3) & ~int64_t(3));
    pPicture->bgr.clear();
    return true;
}

// On failure the picture is reset, so a decoder that stops half-way leaves neither a size nor rows
// behind.
bool DecodePicture(const uint8_t *pData, size_t cbData, const std::string &sName, Picture *pPicture,
                   std::string *pError) {
    DECODE_FN pfnDecode = DecoderFor(pData, cbData);
    // This reason stands when no signature matches; a decoder that runs can replace it with its
    // own.
    std::string sWhy = "this format is not read: the renderer reads PNG, JPEG, BMP and PPM/PGM";
    if (pfnDecode != nullptr && pfnDecode(pData, cbData, pPicture, &sWhy)) return true;
    *pPicture = Picture();
    *pError = "cannot decode " + sName + ": " + sWhy;
    return false;
}

bool LoadPicture(const std::string &sPath, Picture *pPicture, std::string *pError) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(sPath, &bytes, pError)) return false;
    return DecodePicture(bytes.data(), bytes.size(), sPath, pPicture, pError);
}
