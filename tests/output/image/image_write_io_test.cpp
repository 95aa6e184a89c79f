// SPDX-License-Identifier: MIT
// The writers when the file fails them: a disk that fills up after any
// number of bytes, a file that cannot seek, the WebP size limit. Every
// failure is reported, with the reason, and never taken for success.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image_write.h"
#include "image_write_hooks.h"

namespace {

const int kWidth = 20, kHeight = 12;

// A file that takes cbRoom bytes, then fails as a full disk does; it can
// seek unless told not to.
struct Disk {
    size_t cbRoom;
    bool bSeeks;
    std::vector<char> bytes;
    off64_t nAt;
};

ssize_t DiskWrite(void *pCookie, const char *pData, size_t cb) {
    Disk *pDisk = static_cast<Disk *>(pCookie);
    if ((size_t)pDisk->nAt + cb > pDisk->cbRoom) {
        errno = ENOSPC;
        return -1;
    }
    if (pDisk->bytes.size() < (size_t)pDisk->nAt + cb) pDisk->bytes.resize((size_t)pDisk->nAt + cb);
    std::memcpy(&pDisk->bytes[(size_t)pDisk->nAt], pData, cb);
    pDisk->nAt += (off64_t)cb;
    return (ssize_t)cb;
}

int DiskSeek(void *pCookie, off64_t *pnOffset, int nWhence) {
    Disk *pDisk = static_cast<Disk *>(pCookie);
    if (!pDisk->bSeeks) {
        errno = ESPIPE;
        return -1;
    }
    off64_t nBase = nWhence == SEEK_SET   ? 0
                    : nWhence == SEEK_CUR ? pDisk->nAt
                                          : (off64_t)pDisk->bytes.size();
    pDisk->nAt = nBase + *pnOffset;
    *pnOffset = pDisk->nAt;
    return 0;
}

// Unbuffered, so each write reaches the disk when the writer makes it.
FILE *OpenDisk(Disk *pDisk) {
    cookie_io_functions_t io = {nullptr, DiskWrite, DiskSeek, nullptr};
    FILE *pFile = fopencookie(pDisk, "w", io);
    if (pFile != nullptr) std::setvbuf(pFile, nullptr, _IONBF, 0);
    return pFile;
}

std::vector<uint8_t> Frame(int n) {
    std::vector<uint8_t> rgb((size_t)kWidth * kHeight * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (uint8_t)(i * 37 + (size_t)n * (i % 7) * 11);
    return rgb;
}

// Writes a short animation (or one PNG) in the format asked; false with
// the reason from the first call that failed.
bool WriteAll(FILE *pFile, const std::string &sFormat, uint64_t cbWebpLimit, std::string *pError) {
    const int kFrames = 4;
    if (sFormat == "png") {
        std::vector<uint8_t> rgb = Frame(0);
        return WritePng(pFile, {kWidth, kHeight, rgb.data()}, pError);
    }
    if (sFormat == "gif") {
        GifWriter *pGif = GifBegin(pFile, kWidth, kHeight, pError);
        bool bOk = pGif != nullptr;
        for (int n = 0; bOk && n < kFrames; ++n) {
            std::vector<uint8_t> rgb = Frame(n);
            bOk = GifAddFrame(pGif, {kWidth, kHeight, rgb.data()}, 3, pError);
        }
        std::string sEnd;
        if (pGif != nullptr && !GifEnd(pGif, &sEnd) && bOk) return *pError = sEnd, false;
        return bOk;
    }
    WebpWriter *pWebp = WebpBegin(pFile, kWidth, kHeight, -1, 1, pError);
    if (pWebp == nullptr) return false;
    if (cbWebpLimit != 0) WebpLimitBytes(pWebp, cbWebpLimit);
    for (int n = 0; n < kFrames; ++n) {
        std::vector<uint8_t> rgb = Frame(n);
        if (!WebpAddFrame(pWebp, {kWidth, kHeight, rgb.data()}, n * 30, pError)) {
            WebpAbandon(pWebp);
            return false;
        }
    }
    return WebpEnd(pWebp, kFrames * 30, pError);
}

// The whole file, written with room to spare.
size_t FullSize(const std::string &sFormat) {
    Disk disk = {SIZE_MAX, true, {}, 0};
    FILE *pFile = OpenDisk(&disk);
    std::string sError;
    EXPECT_TRUE(WriteAll(pFile, sFormat, 0, &sError)) << sError;
    std::fclose(pFile);
    return disk.bytes.size();
}

// Whatever byte the disk fills up at, the writer says so.
TEST(WriterFailures, FullDiskAtAnyByteIsAnError) {
    for (const char *pszFormat : {"png", "gif", "webp"}) {
        SCOPED_TRACE(pszFormat);
        size_t cbFull = FullSize(pszFormat);
        ASSERT_GT(cbFull, 100u);
        for (size_t cbRoom = 0; cbRoom < cbFull; cbRoom += 1 + cbRoom / 3) {
            SCOPED_TRACE(cbRoom);
            Disk disk = {cbRoom, true, {}, 0};
            FILE *pFile = OpenDisk(&disk);
            ASSERT_NE(pFile, nullptr);
            std::string sError;
            EXPECT_FALSE(WriteAll(pFile, pszFormat, 0, &sError));
            EXPECT_NE(sError.find(std::strerror(ENOSPC)), std::string::npos) << sError;
            std::fclose(pFile);
        }
    }
}

// WebP fills in sizes and durations by seeking back, and keeps to 4 GiB.
TEST(WriterFailures, WebpNeedsToSeekAndStopsAtItsLimit) {
    Disk pipe = {SIZE_MAX, false, {}, 0};
    FILE *pFile = OpenDisk(&pipe);
    std::string sError;
    EXPECT_FALSE(WriteAll(pFile, "webp", 0, &sError));
    EXPECT_EQ(sError, std::strerror(ESPIPE));
    std::fclose(pFile);

    size_t cbFull = FullSize("webp");
    for (uint64_t cbLimit : {(uint64_t)cbFull - 1, (uint64_t)cbFull / 2}) {
        Disk disk = {SIZE_MAX, true, {}, 0};
        pFile = OpenDisk(&disk);
        EXPECT_FALSE(WriteAll(pFile, "webp", cbLimit, &sError)) << cbLimit;
        EXPECT_EQ(sError, "the WebP animation would exceed 4 GiB, the format's limit");
        EXPECT_LE(disk.bytes.size(), cbLimit);
        std::fclose(pFile);
    }
    Disk disk = {SIZE_MAX, true, {}, 0};
    pFile = OpenDisk(&disk);
    EXPECT_TRUE(WriteAll(pFile, "webp", cbFull, &sError)) << sError;
    std::fclose(pFile);
}

}  // namespace
