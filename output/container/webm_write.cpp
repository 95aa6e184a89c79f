// SPDX-License-Identifier: MIT
// The WebM layout written: the EBML header; a Segment whose size, SeekHead
// and Info duration are filled in at the end; Tracks; Clusters, each held in
// memory until the next begins (at a key frame, or when it grows long or
// large); the last frame in a BlockGroup with its duration; then Cues, one
// per Cluster that begins with a key frame.
#include "webm_write.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Element IDs, with their length marker bits.
enum : uint32_t {
    kEbml = 0x1A45DFA3,
    kEbmlVersion = 0x4286,
    kEbmlReadVersion = 0x42F7,
    kEbmlMaxIdLength = 0x42F2,
    kEbmlMaxSizeLength = 0x42F3,
    kDocType = 0x4282,
    kDocTypeVersion = 0x4287,
    kDocTypeReadVersion = 0x4285,
    kSegment = 0x18538067,
    kSeekHead = 0x114D9B74,
    kSeek = 0x4DBB,
    kSeekId = 0x53AB,
    kSeekPosition = 0x53AC,
    kInfo = 0x1549A966,
    kTimecodeScale = 0x2AD7B1,
    kDuration = 0x4489,
    kMuxingApp = 0x4D80,
    kWritingApp = 0x5741,
    kTracks = 0x1654AE6B,
    kTrackEntry = 0xAE,
    kTrackNumber = 0xD7,
    kTrackUid = 0x73C5,
    kTrackType = 0x83,
    kFlagLacing = 0x9C,
    kDefaultDuration = 0x23E383,
    kCodecId = 0x86,
    kCodecPrivate = 0x63A2,
    kVideo = 0xE0,
    kPixelWidth = 0xB0,
    kPixelHeight = 0xBA,
    kDisplayWidth = 0x54B0,
    kDisplayHeight = 0x54BA,
    kColour = 0x55B0,
    kMatrixCoefficients = 0x55B1,
    kBitsPerChannel = 0x55B2,
    kChromaSubsamplingHorz = 0x55B3,
    kChromaSubsamplingVert = 0x55B4,
    kChromaSitingHorz = 0x55B7,
    kChromaSitingVert = 0x55B8,
    kRange = 0x55B9,
    kTransferCharacteristics = 0x55BA,
    kPrimaries = 0x55BB,
    kCluster = 0x1F43B675,
    kTimecode = 0xE7,
    kSimpleBlock = 0xA3,
    kBlockGroup = 0xA0,
    kBlock = 0xA1,
    kBlockDuration = 0x9B,
    kReferenceBlock = 0xFB,
    kCues = 0x1C53BB6B,
    kCuePoint = 0xBB,
    kCueTime = 0xB3,
    kCueTrackPositions = 0xB7,
    kCueTrack = 0xF7,
    kCueClusterPosition = 0xF1,
};

// Timestamps count milliseconds.
const uint64_t kTimecodeScaleNs = 1000000;
// A block's time is 16 bits signed from its Cluster's; begin a new Cluster
// well before, and when one holds this many bytes (a bound on memory when
// key frames are far apart).
const int64_t kMostClusterMs = 30000;
const size_t kMostClusterBytes = 8u << 20;
// BT.709 code points (ITU-T H.273) and Matroska's "broadcast range".
const uint64_t kBt709 = 1;
const uint64_t kBroadcastRange = 1;
// Matroska's chroma siting "half", both ways: each chroma sample is the mean
// of its 2 x 2 block, so it sits at the block's centre.
const uint64_t kSitingHalf = 2;
const char kApp[] = "pelluna-render";

typedef std::vector<uint8_t> Bytes;

void PutId(Bytes *p, uint32_t nId) {
    int nBytes = nId >= 1u << 24 ? 4 : nId >= 1u << 16 ? 3 : nId >= 1u << 8 ? 2 : 1;
    for (int i = nBytes - 1; i >= 0; --i) p->push_back((uint8_t)(nId >> (8 * i)));
}

// A size as an EBML variable-length integer of nBytes (1..8).
void PutSizeIn(Bytes *p, uint64_t n, int nBytes) {
    p->push_back((uint8_t)((0x100u >> nBytes) | (nBytes < 8 ? n >> (8 * (nBytes - 1)) : 0)));
    for (int i = nBytes - 2; i >= 0; --i) p->push_back((uint8_t)(n >> (8 * i)));
}

void PutSize(Bytes *p, uint64_t n) {
    int nBytes = 1;
    while (nBytes < 8 && n >= (1ull << (7 * nBytes)) - 1) ++nBytes;
    PutSizeIn(p, n, nBytes);
}

void PutBytes(Bytes *p, uint32_t nId, const void *pData, size_t cb) {
    PutId(p, nId);
    PutSize(p, cb);
    const uint8_t *pb = static_cast<const uint8_t *>(pData);
    p->insert(p->end(), pb, pb + cb);
}

void PutMaster(Bytes *p, uint32_t nId, const Bytes &body) {
    PutBytes(p, nId, body.data(), body.size());
}

// An unsigned integer in nBytes (0: as few as it needs).
void PutUint(Bytes *p, uint32_t nId, uint64_t n, int nBytes = 0) {
    if (nBytes == 0) {
        nBytes = 1;
        while (nBytes < 8 && n >> (8 * nBytes) != 0) ++nBytes;
    }
    uint8_t ab[8];
    for (int i = 0; i < nBytes; ++i) ab[i] = (uint8_t)(n >> (8 * (nBytes - 1 - i)));
    PutBytes(p, nId, ab, (size_t)nBytes);
}

void PutFloat(Bytes *p, uint32_t nId, double d) {
    uint64_t n;
    std::memcpy(&n, &d, sizeof n);
    PutUint(p, nId, n, 8);
}

void PutString(Bytes *p, uint32_t nId, const char *psz) { PutBytes(p, nId, psz, std::strlen(psz)); }

}  // namespace

struct WebmWriter {
    FILE *pFile = nullptr;
    WebmTrack track;
    uint64_t nWritten = 0;      // bytes of the file so far
    uint64_t nSegmentSize = 0;  // where the Segment's size field is
    uint64_t nSegmentData = 0;  // where its payload starts: positions count from here
    uint64_t nSeekHead = 0;     // where the SeekHead is (rewritten at the end)
    uint64_t nInfo = 0, nTracks = 0;
    uint64_t nDuration = 0;  // where the Info's duration value is
    Bytes cluster;           // blocks of the Cluster being gathered
    int64_t nClusterMs = 0;
    bool bHaveCluster = false;
    Bytes pending;            // the newest frame, written once the next one comes
    int64_t nPendingMs = -1;  // -1: none
    bool bPendingKey = false;
    int64_t nLastMs = -1;        // the newest frame's time
    std::vector<uint64_t> cues;  // pairs: time, Cluster position
};

namespace {

bool Fail(const std::string &sWhy, std::string *pError) {
    *pError = sWhy;
    return false;
}

bool Write(WebmWriter *p, const Bytes &bytes, std::string *pError) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), p->pFile) != bytes.size())
        return Fail(std::strerror(errno != 0 ? errno : EIO), pError);
    p->nWritten += bytes.size();
    return true;
}

bool WriteAt(WebmWriter *p, uint64_t nAt, const Bytes &bytes, std::string *pError) {
    if (std::fflush(p->pFile) != 0 || fseeko(p->pFile, (off_t)nAt, SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), p->pFile) != bytes.size() ||
        fseeko(p->pFile, 0, SEEK_END) != 0)
        return Fail(std::strerror(errno != 0 ? errno : EIO), pError);
    return true;
}

Bytes EbmlHeader(void) {
    Bytes body, out;
    PutUint(&body, kEbmlVersion, 1);
    PutUint(&body, kEbmlReadVersion, 1);
    PutUint(&body, kEbmlMaxIdLength, 4);
    PutUint(&body, kEbmlMaxSizeLength, 8);
    PutString(&body, kDocType, "webm");
    PutUint(&body, kDocTypeVersion, 4);  // the Colour element came with version 4
    PutUint(&body, kDocTypeReadVersion, 2);
    PutMaster(&out, kEbml, body);
    return out;
}

// Always the same size: positions take eight bytes.
Bytes SeekHead(const WebmWriter *p, uint64_t nCues) {
    const uint32_t anIds[3] = {kInfo, kTracks, kCues};
    const uint64_t anAt[3] = {p->nInfo, p->nTracks, nCues};
    Bytes body, out;
    for (int i = 0; i < 3; ++i) {
        Bytes seek, id;
        PutId(&id, anIds[i]);
        PutBytes(&seek, kSeekId, id.data(), id.size());
        PutUint(&seek, kSeekPosition, anAt[i] - p->nSegmentData, 8);
        PutMaster(&body, kSeek, seek);
    }
    PutMaster(&out, kSeekHead, body);
    return out;
}

Bytes Info(uint64_t *pnDurationOffset) {
    Bytes body, out;
    PutUint(&body, kTimecodeScale, kTimecodeScaleNs);
    PutFloat(&body, kDuration, 0);
    *pnDurationOffset = body.size() - 8;
    PutString(&body, kMuxingApp, kApp);
    PutString(&body, kWritingApp, kApp);
    PutId(&out, kInfo);
    PutSize(&out, body.size());
    *pnDurationOffset += out.size();
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Colour(void) {
    Bytes body;
    PutUint(&body, kMatrixCoefficients, kBt709);
    PutUint(&body, kBitsPerChannel, 8);
    PutUint(&body, kChromaSubsamplingHorz, 1);
    PutUint(&body, kChromaSubsamplingVert, 1);
    PutUint(&body, kChromaSitingHorz, kSitingHalf);
    PutUint(&body, kChromaSitingVert, kSitingHalf);
    PutUint(&body, kRange, kBroadcastRange);
    PutUint(&body, kTransferCharacteristics, kBt709);
    PutUint(&body, kPrimaries, kBt709);
    return body;
}

Bytes Tracks(const WebmTrack &track) {
    Bytes video, entry, tracks, out;
    PutUint(&video, kPixelWidth, (uint64_t)track.nWidth);
    PutUint(&video, kPixelHeight, (uint64_t)track.nHeight);
    PutUint(&video, kDisplayWidth, (uint64_t)track.nWidth);
    PutUint(&video, kDisplayHeight, (uint64_t)track.nHeight);
    PutMaster(&video, kColour, Colour());
    PutUint(&entry, kTrackNumber, 1);
    PutUint(&entry, kTrackUid, 1);  // fixed: the same frames give the same bytes
    PutUint(&entry, kTrackType, 1);
    PutUint(&entry, kFlagLacing, 0);
    PutUint(&entry, kDefaultDuration, (uint64_t)track.nFrameMs * kTimecodeScaleNs);
    PutString(&entry, kCodecId, track.pszCodecId);
    if (!track.codecPrivate.empty())
        PutBytes(&entry, kCodecPrivate, track.codecPrivate.data(), track.codecPrivate.size());
    PutMaster(&entry, kVideo, video);
    PutMaster(&tracks, kTrackEntry, entry);
    PutMaster(&out, kTracks, tracks);
    return out;
}

bool WriteHeader(WebmWriter *p, std::string *pError) {
    Bytes out = EbmlHeader();
    PutId(&out, kSegment);
    p->nSegmentSize = out.size();
    PutSizeIn(&out, 0, 8);
    p->nSegmentData = p->nSeekHead = out.size();
    p->nInfo = p->nSeekHead + SeekHead(p, 0).size();
    Bytes info = Info(&p->nDuration);
    p->nDuration += p->nInfo;
    p->nTracks = p->nInfo + info.size();
    Bytes seekHead = SeekHead(p, p->nSegmentData);  // its Cues entry is a stand-in
    out.insert(out.end(), seekHead.begin(), seekHead.end());
    out.insert(out.end(), info.begin(), info.end());
    Bytes tracks = Tracks(p->track);
    out.insert(out.end(), tracks.begin(), tracks.end());
    return Write(p, out, pError);
}

bool FlushCluster(WebmWriter *p, std::string *pError) {
    if (!p->bHaveCluster) return true;
    Bytes head;
    PutId(&head, kCluster);
    PutSize(&head, p->cluster.size());
    p->bHaveCluster = false;
    bool bOk = Write(p, head, pError) && Write(p, p->cluster, pError);
    p->cluster.clear();
    return bOk;
}

// The Cluster the pending frame goes into: a new one at a key frame, or
// when the current one is full.
bool ClusterFor(WebmWriter *p, std::string *pError) {
    bool bNew = !p->bHaveCluster || p->bPendingKey ||
                p->nPendingMs - p->nClusterMs > kMostClusterMs ||
                p->cluster.size() > kMostClusterBytes;
    if (!bNew) return true;
    if (!FlushCluster(p, pError)) return false;
    if (p->bPendingKey) {
        p->cues.push_back((uint64_t)p->nPendingMs);
        p->cues.push_back(p->nWritten - p->nSegmentData);
    }
    p->bHaveCluster = true;
    p->nClusterMs = p->nPendingMs;
    PutUint(&p->cluster, kTimecode, (uint64_t)p->nClusterMs);
    return true;
}

// Track 1, the time from the Cluster's, the flags, then the frame.
Bytes BlockPayload(const WebmWriter *p, uint8_t nFlags) {
    int nRelative = (int)(p->nPendingMs - p->nClusterMs);
    Bytes block(4 + p->pending.size());
    block[0] = 0x81;
    block[1] = (uint8_t)((unsigned)nRelative >> 8);
    block[2] = (uint8_t)nRelative;
    block[3] = nFlags;
    std::copy(p->pending.begin(), p->pending.end(), block.begin() + 4);
    return block;
}

// The pending frame as a SimpleBlock, or, being the last, in a BlockGroup
// that says how long it lasts.
bool PlacePending(WebmWriter *p, bool bLast, std::string *pError) {
    if (p->nPendingMs < 0) return true;
    if (!ClusterFor(p, pError)) return false;
    if (bLast) {
        Bytes group;
        Bytes block = BlockPayload(p, 0);
        PutMaster(&group, kBlock, block);
        PutUint(&group, kBlockDuration, (uint64_t)p->track.nFrameMs);
        // Without a reference a Block counts as a key frame: name the
        // frame before (a signed byte, relative to this one).
        if (!p->bPendingKey) PutUint(&group, kReferenceBlock, (uint8_t)-p->track.nFrameMs, 1);
        PutMaster(&p->cluster, kBlockGroup, group);
    } else {
        PutMaster(&p->cluster, kSimpleBlock, BlockPayload(p, p->bPendingKey ? 0x80 : 0x00));
    }
    p->pending.clear();
    p->nPendingMs = -1;
    return true;
}

bool WriteCues(WebmWriter *p, std::string *pError) {
    Bytes body, out;
    for (size_t i = 0; i + 1 < p->cues.size(); i += 2) {
        Bytes point, positions;
        PutUint(&positions, kCueTrack, 1);
        PutUint(&positions, kCueClusterPosition, p->cues[i + 1]);
        PutUint(&point, kCueTime, p->cues[i]);
        PutMaster(&point, kCueTrackPositions, positions);
        PutMaster(&body, kCuePoint, point);
    }
    PutMaster(&out, kCues, body);
    return Write(p, out, pError);
}

// The Segment's size, the duration and the SeekHead, now they are known.
bool Complete(WebmWriter *p, uint64_t nCues, int64_t nEndMs, std::string *pError) {
    Bytes size, duration;
    PutSizeIn(&size, p->nWritten - p->nSegmentData, 8);
    double dMs = (double)nEndMs;
    uint64_t n;
    std::memcpy(&n, &dMs, sizeof n);
    for (int i = 7; i >= 0; --i) duration.push_back((uint8_t)(n >> (8 * i)));
    return WriteAt(p, p->nSegmentSize, size, pError) &&
           WriteAt(p, p->nDuration, duration, pError) &&
           WriteAt(p, p->nSeekHead, SeekHead(p, nCues), pError);
}

}  // namespace

WebmWriter *WebmBegin(FILE *pFile, const WebmTrack &track, std::string *pError) {
    WebmWriter *p = new WebmWriter;
    p->pFile = pFile;
    p->track = track;
    if (WriteHeader(p, pError)) return p;
    delete p;
    return nullptr;
}

bool WebmAddFrame(WebmWriter *p, const uint8_t *pData, size_t cb, int64_t nMs, bool bKey,
                  std::string *pError) {
    if (nMs <= p->nLastMs || (p->nLastMs < 0 && !bKey))
        return Fail("the video's frames came out of order, or without a key frame first", pError);
    p->nLastMs = nMs;
    if (!PlacePending(p, false, pError)) return false;
    p->pending.assign(pData, pData + cb);
    p->nPendingMs = nMs;
    p->bPendingKey = bKey;
    return true;
}

bool WebmEnd(WebmWriter *p, int64_t nEndMs, std::string *pError) {
    bool bOk = PlacePending(p, true, pError) && FlushCluster(p, pError);
    uint64_t nCues = p->nWritten;
    bOk = bOk && WriteCues(p, pError) && Complete(p, nCues, nEndMs, pError);
    delete p;
    return bOk;
}

void WebmAbandon(WebmWriter *p) { delete p; }
