// SPDX-License-Identifier: MIT
// MP4 (ISO base media file) with one video track, the index first so a
// browser plays the file while it loads: ftyp, moov, mdat. The coded frames
// go to an unnamed temporary file beside the output as they come; at the
// end the index is written, then the frames are copied after it. All
// samples are one chunk, so one 32-bit chunk offset always does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "mp4_box.h"
#include "video_container.h"

namespace {

struct Mp4Muxer {
    VideoStream stream;
    FILE *pData = nullptr;  // the frames, unnamed
    uint64_t cbData = 0;
    std::vector<uint32_t> sizes;  // per sample
    std::vector<uint32_t> keys;   // sample numbers (from 1) a decoder may start at
    std::vector<std::pair<uint32_t, uint32_t>> runs;  // sample durations: count, delta
    int64_t nLastMs = 0;                              // the last sample's time
};

// Milliseconds: the frames are 30 ms apart, exactly.
const uint32_t kTimescale = 1000;

// An unnamed read-write file in sPath's folder: nothing to remove, whatever
// ends the process. Where the file system cannot, a named one unlinked at
// once, named so that the next run that writes sPath clears it.
FILE *OpenUnnamed(const std::string &sPath, std::string *pError) {
    size_t nSlash = sPath.rfind('/');
    std::string sDir = nSlash == std::string::npos ? "." : sPath.substr(0, nSlash + 1);
    int fd = open(sDir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string sTemplate = sPath + ".tmp-" + std::to_string(getpid()) + "-XXXXXX";
        fd = mkstemp(&sTemplate[0]);
        if (fd >= 0) unlink(sTemplate.c_str());
    }
    FILE *pFile = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (!pFile) {
        *pError = std::string("no temporary file for the frames: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
    }
    return pFile;
}

bool WriteError(const char *pszWhat, std::string *pError) {
    *pError = std::string("writing the ") + pszWhat + " failed: " + std::strerror(errno);
    return false;
}

void AddSampleEntry(const Mp4Muxer *p, Mp4Box *pBox) {
    size_t nEntry = BoxBegin(pBox, p->stream.pCodec->pszFourcc);
    BoxZeros(pBox, 6);
    BoxPut(pBox, 1, 2);  // data_reference_index
    BoxZeros(pBox, 16);
    BoxPut(pBox, (uint32_t)p->stream.nShownWidth, 2);
    BoxPut(pBox, (uint32_t)p->stream.nShownHeight, 2);
    BoxPut(pBox, 0x00480000, 4);  // 72 dpi
    BoxPut(pBox, 0x00480000, 4);
    BoxZeros(pBox, 4);
    BoxPut(pBox, 1, 2);  // frame_count
    BoxZeros(pBox, 32);  // compressorname
    BoxPut(pBox, 0x0018, 2);
    BoxPut(pBox, 0xFFFF, 2);
    const std::vector<uint8_t> &config = p->stream.pCodec->pfnConfig(p->stream.pEncoder);
    size_t nConfig = BoxBegin(pBox, p->stream.pCodec->pszConfigBox);
    BoxBytes(pBox, config.data(), config.size());
    BoxEnd(pBox, nConfig);
    // BT.709 primaries, transfer and matrix, limited range.
    size_t nColr = BoxBegin(pBox, "colr");
    BoxBytes(pBox, (const uint8_t *)"nclx", 4);
    BoxPut(pBox, 1, 2);
    BoxPut(pBox, 1, 2);
    BoxPut(pBox, 1, 2);
    BoxPut(pBox, 0, 1);
    BoxEnd(pBox, nColr);
    size_t nPasp = BoxBegin(pBox, "pasp");
    BoxPut(pBox, 1, 4);
    BoxPut(pBox, 1, 4);
    BoxEnd(pBox, nPasp);
    BoxEnd(pBox, nEntry);
}

// Counts one more sample of nDelta ms.
void AddDuration(std::vector<std::pair<uint32_t, uint32_t>> *pRuns, uint32_t nDelta) {
    if (!pRuns->empty() && pRuns->back().second == nDelta) {
        ++pRuns->back().first;
    } else {
        pRuns->push_back({1, nDelta});
    }
}

// Sample durations, run-length coded as they came; the last lasts until nEndMs.
void AddTimes(const Mp4Muxer *p, int64_t nEndMs, Mp4Box *pBox) {
    std::vector<std::pair<uint32_t, uint32_t>> runs = p->runs;
    if (!p->sizes.empty()) AddDuration(&runs, (uint32_t)(nEndMs - p->nLastMs));
    size_t n = BoxFullBegin(pBox, "stts", 0, 0);
    BoxPut(pBox, (uint32_t)runs.size(), 4);
    for (const auto &run : runs) {
        BoxPut(pBox, run.first, 4);
        BoxPut(pBox, run.second, 4);
    }
    BoxEnd(pBox, n);
}

void AddSampleTable(const Mp4Muxer *p, int64_t nEndMs, uint32_t nChunkOffset, Mp4Box *pBox) {
    size_t nStbl = BoxBegin(pBox, "stbl");
    size_t n = BoxFullBegin(pBox, "stsd", 0, 0);
    BoxPut(pBox, 1, 4);
    AddSampleEntry(p, pBox);
    BoxEnd(pBox, n);
    AddTimes(p, nEndMs, pBox);
    n = BoxFullBegin(pBox, "stss", 0, 0);
    BoxPut(pBox, (uint32_t)p->keys.size(), 4);
    for (uint32_t nKey : p->keys) BoxPut(pBox, nKey, 4);
    BoxEnd(pBox, n);
    n = BoxFullBegin(pBox, "stsc", 0, 0);  // one chunk holds every sample
    BoxPut(pBox, p->sizes.empty() ? 0 : 1, 4);
    if (!p->sizes.empty()) {
        BoxPut(pBox, 1, 4);
        BoxPut(pBox, (uint32_t)p->sizes.size(), 4);
        BoxPut(pBox, 1, 4);
    }
    BoxEnd(pBox, n);
    n = BoxFullBegin(pBox, "stsz", 0, 0);
    BoxPut(pBox, 0, 4);
    BoxPut(pBox, (uint32_t)p->sizes.size(), 4);
    for (uint32_t cb : p->sizes) BoxPut(pBox, cb, 4);
    BoxEnd(pBox, n);
    n = BoxFullBegin(pBox, "stco", 0, 0);
    BoxPut(pBox, p->sizes.empty() ? 0 : 1, 4);
    if (!p->sizes.empty()) BoxPut(pBox, nChunkOffset, 4);
    BoxEnd(pBox, n);
    BoxEnd(pBox, nStbl);
}

void AddMedia(const Mp4Muxer *p, int64_t nEndMs, uint32_t nChunkOffset, Mp4Box *pBox) {
    size_t nMdia = BoxBegin(pBox, "mdia");
    size_t n = BoxFullBegin(pBox, "mdhd", 0, 0);
    BoxZeros(pBox, 8);  // creation and modification times: none, for the same bytes every run
    BoxPut(pBox, kTimescale, 4);
    BoxPut(pBox, (uint32_t)nEndMs, 4);
    BoxPut(pBox, 0x55C4, 2);  // "und"
    BoxPut(pBox, 0, 2);
    BoxEnd(pBox, n);
    n = BoxFullBegin(pBox, "hdlr", 0, 0);
    BoxPut(pBox, 0, 4);
    BoxBytes(pBox, (const uint8_t *)"vide", 4);
    BoxZeros(pBox, 12);
    BoxBytes(pBox, (const uint8_t *)"VideoHandler", 13);
    BoxEnd(pBox, n);
    size_t nMinf = BoxBegin(pBox, "minf");
    n = BoxFullBegin(pBox, "vmhd", 0, 1);
    BoxZeros(pBox, 8);
    BoxEnd(pBox, n);
    size_t nDinf = BoxBegin(pBox, "dinf");
    n = BoxFullBegin(pBox, "dref", 0, 0);
    BoxPut(pBox, 1, 4);
    BoxEnd(pBox, BoxFullBegin(pBox, "url ", 0, 1));  // the data is in this file
    BoxEnd(pBox, n);
    BoxEnd(pBox, nDinf);
    AddSampleTable(p, nEndMs, nChunkOffset, pBox);
    BoxEnd(pBox, nMinf);
    BoxEnd(pBox, nMdia);
}

// The identity transformation, in 16.16 and 2.30 fixed point.
void AddMatrix(Mp4Box *pBox) {
    const uint32_t kMatrix[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    for (uint32_t n : kMatrix) BoxPut(pBox, n, 4);
}

void AddMovie(const Mp4Muxer *p, int64_t nEndMs, uint32_t nChunkOffset, Mp4Box *pBox) {
    size_t nMoov = BoxBegin(pBox, "moov");
    size_t n = BoxFullBegin(pBox, "mvhd", 0, 0);
    BoxZeros(pBox, 8);
    BoxPut(pBox, kTimescale, 4);
    BoxPut(pBox, (uint32_t)nEndMs, 4);
    BoxPut(pBox, 0x00010000, 4);  // rate 1.0
    BoxPut(pBox, 0x0100, 2);      // volume 1.0
    BoxZeros(pBox, 10);
    AddMatrix(pBox);
    BoxZeros(pBox, 24);
    BoxPut(pBox, 2, 4);  // next_track_ID
    BoxEnd(pBox, n);
    size_t nTrak = BoxBegin(pBox, "trak");
    n = BoxFullBegin(pBox, "tkhd", 0, 3);  // enabled, in the movie
    BoxZeros(pBox, 8);
    BoxPut(pBox, 1, 4);  // track_ID
    BoxZeros(pBox, 4);
    BoxPut(pBox, (uint32_t)nEndMs, 4);
    BoxZeros(pBox, 16);  // reserved, layer, alternate group, volume 0, reserved
    AddMatrix(pBox);
    BoxPut(pBox, (uint32_t)p->stream.nShownWidth << 16, 4);
    BoxPut(pBox, (uint32_t)p->stream.nShownHeight << 16, 4);
    BoxEnd(pBox, n);
    AddMedia(p, nEndMs, nChunkOffset, pBox);
    BoxEnd(pBox, nTrak);
    BoxEnd(pBox, nMoov);
}

void AddFileType(const Mp4Muxer *p, Mp4Box *pBox) {
    size_t n = BoxBegin(pBox, "ftyp");
    BoxBytes(pBox, (const uint8_t *)"isom", 4);
    BoxPut(pBox, 0x200, 4);
    for (const char *pszBrand : {"isom", "iso2", "mp41", p->stream.pCodec->pszFourcc}) {
        BoxBytes(pBox, (const uint8_t *)pszBrand, 4);
    }
    BoxEnd(pBox, n);
}

Mp4Muxer *Begin(const VideoStream &stream, std::string *pError) {
    Mp4Muxer *p = new Mp4Muxer;
    p->stream = stream;
    p->pData = OpenUnnamed(stream.sPath, pError);
    if (!p->pData) {
        delete p;
        return nullptr;
    }
    return p;
}

bool Packet(void *pUser, const VideoPacket &packet, std::string *pError) {
    Mp4Muxer *p = static_cast<Mp4Muxer *>(pUser);
    bool bFirst = p->sizes.empty();
    if (packet.cb > UINT32_MAX || p->sizes.size() >= UINT32_MAX) {
        *pError = "a coded frame is too large for MP4";
        return false;
    }
    // The first frame shows at 0 and each later one after the one before.
    if (bFirst ? packet.nTimeMs != 0 : packet.nTimeMs <= p->nLastMs) {
        *pError = "a coded frame is out of time order";
        return false;
    }
    if (std::fwrite(packet.pData, 1, packet.cb, p->pData) != packet.cb) {
        return WriteError("coded frames", pError);
    }
    p->cbData += packet.cb;
    if (!bFirst) AddDuration(&p->runs, (uint32_t)(packet.nTimeMs - p->nLastMs));
    p->nLastMs = packet.nTimeMs;
    p->sizes.push_back((uint32_t)packet.cb);
    if (packet.bKey) p->keys.push_back((uint32_t)p->sizes.size());
    return true;
}

void Abandon(Mp4Muxer *p) {
    if (!p) return;
    if (p->pData) std::fclose(p->pData);
    delete p;
}

// Copies the frames after the index.
bool CopyData(Mp4Muxer *p, std::string *pError) {
    if (std::fflush(p->pData) != 0) return WriteError("coded frames", pError);
    std::rewind(p->pData);
    std::vector<uint8_t> buffer(1 << 20);
    for (uint64_t cbLeft = p->cbData; cbLeft > 0;) {
        size_t cb = (size_t)std::min<uint64_t>(cbLeft, buffer.size());
        if (std::fread(buffer.data(), 1, cb, p->pData) != cb) {
            return WriteError("coded frames", pError);
        }
        if (std::fwrite(buffer.data(), 1, cb, p->stream.pFile) != cb)
            return WriteError("MP4", pError);
        cbLeft -= cb;
    }
    return true;
}

bool End(Mp4Muxer *p, int64_t nEndMs, std::string *pError) {
    Mp4Box head;
    AddFileType(p, &head);
    // The index's size does not depend on the chunk offset it holds.
    Mp4Box movie;
    AddMovie(p, nEndMs, 0, &movie);
    bool bLarge = p->cbData + 8 > UINT32_MAX;
    uint64_t nOffset = head.bytes.size() + movie.bytes.size() + (bLarge ? 16 : 8);
    movie.bytes.clear();
    AddMovie(p, nEndMs, (uint32_t)nOffset, &movie);
    head.bytes.insert(head.bytes.end(), movie.bytes.begin(), movie.bytes.end());
    if (bLarge) {
        BoxPut(&head, 1, 4);
        BoxBytes(&head, (const uint8_t *)"mdat", 4);
        BoxPut64(&head, p->cbData + 16);
    } else {
        BoxPut(&head, (uint32_t)(p->cbData + 8), 4);
        BoxBytes(&head, (const uint8_t *)"mdat", 4);
    }
    bool bOk = std::fwrite(head.bytes.data(), 1, head.bytes.size(), p->stream.pFile) ==
                   head.bytes.size() ||
               WriteError("MP4", pError);
    bOk = bOk && CopyData(p, pError);
    Abandon(p);
    return bOk;
}

// The record's side: a VideoMuxer is only ever an Mp4Muxer.
VideoMuxer *BeginRecord(const VideoStream &stream, std::string *pError) {
    return reinterpret_cast<VideoMuxer *>(Begin(stream, pError));
}
bool EndRecord(VideoMuxer *p, int64_t nEndMs, std::string *pError) {
    return End(reinterpret_cast<Mp4Muxer *>(p), nEndMs, pError);
}
void AbandonRecord(VideoMuxer *p) { Abandon(reinterpret_cast<Mp4Muxer *>(p)); }

}  // namespace

extern const VideoContainer kMp4Container = {OUT_MP4, BeginRecord, Packet, EndRecord,
                                             AbandonRecord};
