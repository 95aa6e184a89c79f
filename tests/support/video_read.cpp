// SPDX-License-Identifier: MIT
// The MP4 reader walks only what the writer must give; anything missing or
// out of bounds is named in sTrouble, never read past.
#include "video_read.h"

#include <dav1d/dav1d.h>
#include <wels/codec_api.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Walks an MP4 through nested boxes: ReadMp4 calls ForBoxes, whose callbacks each get a Reader
// limited to one box's payload, and fills an Mp4Track and a temporary Tables. FindSamples has to
// run after the walk, as it joins tables that may come in any order and cuts the samples from the
// whole file. The H.264 and AV1 decoders turn such samples into packed DecodedFrame planes. The
// rest reads codec headers: ReadSps takes an SPS apart bit by bit, CheckAv1Config holds a record
// against its own sequence header, and PlanePsnr compares planes.
struct Reader {
    const uint8_t *p;
    size_t cb;
    size_t n = 0;
    bool bShort = false;
    // Big-endian: bytes 01 02 give 258. A read that would pass the end moves n to cb, sets bShort
    // and returns 0, so later reads fail too and a caller can test bShort once after several
    // reads.
    uint64_t Get(int nBytes) {
        uint64_t v = 0;
        if (n + (size_t)nBytes > cb) {
            bShort = true;
            n = cb;
            return 0;
        }
        for (int i = 0; i < nBytes; ++i) v = (v << 8) | p[n++];
        return v;
    }
    // Compares c with the bytes left instead of adding it to n, so a large c cannot wrap around; n
    // never exceeds cb, so the subtraction cannot either.
    void Skip(size_t c) { n = c > cb - n ? (bShort = true, cb) : n + c; }
};

// Calls fn(type, payload reader) for each box in [p, p + cb).
bool ForBoxes(const uint8_t *p, size_t cb,
              const std::function<void(const std::string &, Reader)> &fn) {
    size_t n = 0;
    while (n < cb) {
        // Fewer than 8 bytes cannot hold a size and a type. The boxes before this point have
        // already gone to fn.
        if (cb - n < 8) return false;
        Reader r = {p + n, cb - n};
        uint64_t nSize = r.Get(4);
        std::string sType((const char *)p + n + 4, 4);
        r.Skip(4);
        // A size of 1 means the real one follows in 8 bytes, which makes the header 16 bytes long
        // instead of 8.
        if (nSize == 1) nSize = r.Get(8);
        // nSize includes the header, so it can't be less than r.n; a size of 0 would also keep the
        // loop from advancing. A 64-bit size that is cut short reads as 0 and fails here as well.
        if (nSize < r.n || nSize > cb - n) return false;
        // A box of 24 bytes with an 8-byte header gives fn a Reader of 16 bytes, with positions
        // counted from 0 again.
        fn(sType, Reader{p + n + r.n, (size_t)nSize - r.n});
        n += (size_t)nSize;
    }
    return true;
}

// Keeps the first message, since later ones may only follow from it. It returns void, so callers
// can leave with "return Trouble(...)".
void Trouble(Mp4Track *pTrack, const std::string &s) {
    if (pTrack->sTrouble.empty()) pTrack->sTrouble = s;
}

struct Tables {
    // chunkSamples is a flat list of pairs: the first chunk of a run, counted from 1, then the
    // samples in each chunk of that run.
    std::vector<uint32_t> sizes, chunkSamples;  // per sample; per chunk
    std::vector<uint64_t> chunkOffsets;
    std::vector<uint32_t> keys;
    // Tells a missing stss, where every sample is a key, from one without entries, where none is.
    bool bKeysGiven = false;
};

// Reads the first entry only, whatever the count says. ReadStbl has already taken the version and
// flags.
void ReadSampleEntry(Reader r, Mp4Track *pTrack) {
    r.Get(4);  // entry count
    size_t nEntryAt = r.n;
    uint64_t nSize = r.Get(4);
    pTrack->sEntry.assign((const char *)r.p + r.n, 4);
    // The 4 bytes are the type, which was copied without moving n; the 24 lie between it and the
    // width.
    r.Skip(4 + 24);
    pTrack->nEntryWidth = (int)r.Get(2);
    pTrack->nEntryHeight = (int)r.Get(2);
    // Ends the fixed part: 8 bytes of size and type, 24, 4 of width and height and 50 make 86. The
    // child boxes begin here.
    r.Skip(50);
    // The entry has to cover its 86 fixed bytes, or the length given to ForBoxes would wrap below
    // zero, and it must end inside the stsd box.
    if (r.bShort || nSize < r.n - nEntryAt || nEntryAt + nSize > r.cb) {
        return Trouble(pTrack, "sample entry");
    }
    ForBoxes(r.p + r.n, nEntryAt + (size_t)nSize - r.n, [&](const std::string &s, Reader b) {
        if (s == "avcC" || s == "av1C") {
            pTrack->sConfigBox = s;
            pTrack->config.assign(b.p, b.p + b.cb);
        } else if (s == "colr" && b.cb >= 11 && std::memcmp(b.p, "nclx", 4) == 0) {
            // The 11 bytes asked for are the tag, three codes of 2 bytes and the byte with the
            // range flag.
            b.Skip(4);
            for (int i = 0; i < 3; ++i) pTrack->colr[i] = (int)b.Get(2);
            // Full range is the top bit: 0x80 gives 1, 0x7F gives 0.
            pTrack->colr[3] = (int)(b.Get(1) >> 7);
        }
    });
}

// Only stores what each table says, so their order does not matter. The loops also stop on bShort,
// so a large entry count in a short box does not run to that count.
void ReadStbl(Reader r, Mp4Track *pTrack, Tables *pTables) {
    ForBoxes(r.p, r.cb, [&](const std::string &s, Reader b) {
        b.Get(4);  // version, flags
        if (s == "stsd") return ReadSampleEntry(b, pTrack);
        if (s == "stts") {
            for (uint64_t i = 0, n = b.Get(4); i < n && !b.bShort; ++i) {
                uint64_t nCount = b.Get(4), nDelta = b.Get(4);
                // The count comes straight from the file and the insert below asks for all its
                // entries at once, so each run is bounded first.
                if (nCount > 10000000) return Trouble(pTrack, "stts");
                // Runs are spread to one entry per sample: (3, 1000) and (1, 500) give 1000, 1000,
                // 1000, 500.
                pTrack->durations.insert(pTrack->durations.end(), nCount, (uint32_t)nDelta);
            }
        } else if (s == "stss") {
            pTables->bKeysGiven = true;
            for (uint64_t i = 0, n = b.Get(4); i < n && !b.bShort; ++i) {
                pTables->keys.push_back((uint32_t)b.Get(4));
            }
        } else if (s == "stsz") {
            uint64_t nFixed = b.Get(4), n = b.Get(4);
            // With a fixed size nothing is read per sample and bShort cannot end the loop; the
            // limit of 10000000 does.
            for (uint64_t i = 0; i < n && !b.bShort && i < 10000000; ++i) {
                pTables->sizes.push_back(nFixed ? (uint32_t)nFixed : (uint32_t)b.Get(4));
            }
        } else if (s == "stco" || s == "co64") {
            for (uint64_t i = 0, n = b.Get(4); i < n && !b.bShort; ++i) {
                pTables->chunkOffsets.push_back(b.Get(s == "stco" ? 4 : 8));
            }
        } else if (s == "stsc") {
            // Expanded once the chunk count is known: kept as triples.
            for (uint64_t i = 0, n = b.Get(4); i < n && !b.bShort; ++i) {
                pTables->chunkSamples.push_back((uint32_t)b.Get(4));
                pTables->chunkSamples.push_back((uint32_t)b.Get(4));
                // The third field, the sample description index, is read past and not stored.
                b.Get(4);
            }
        }
        if (b.bShort) Trouble(pTrack, s + " cut short");
    });
}

// Samples out of the file through the chunk tables.
void FindSamples(const std::string &sBytes, const Tables &t, Mp4Track *pTrack) {
    // Runs on across chunks, because stsz lists the sizes without chunk borders.
    size_t nSample = 0;
    for (size_t nChunk = 0; nChunk < t.chunkOffsets.size(); ++nChunk) {
        uint32_t nPerChunk = 0;  // from the last stsc run starting at or before this chunk
        for (size_t i = 0; i + 1 < t.chunkSamples.size(); i += 2) {
            // stsc counts chunks from 1, hence nChunk + 1. With runs (1, 5) and (3, 2), chunks 1
            // and 2 hold five samples each and chunk 3 onward two. The last match wins, which
            // relies on ascending runs.
            if (t.chunkSamples[i] <= nChunk + 1) nPerChunk = t.chunkSamples[i + 1];
        }
        uint64_t nAt = t.chunkOffsets[nChunk];
        for (uint32_t k = 0; k < nPerChunk; ++k, ++nSample) {
            // nSample is tested first because the second test uses it as an index.
            if (nSample >= t.sizes.size() || nAt + t.sizes[nSample] > sBytes.size()) {
                return Trouble(pTrack, "sample tables point outside the file");
            }
            pTrack->samples.push_back(sBytes.substr((size_t)nAt, t.sizes[nSample]));
            // Samples of one chunk lie back to back, so the next starts where this one ends.
            nAt += t.sizes[nSample];
        }
    }
    // Too many samples were caught in the loop; this catches sizes that no chunk accounts for.
    if (nSample != t.sizes.size()) Trouble(pTrack, "chunks do not hold every sample");
    pTrack->keys.assign(t.sizes.size(), !t.bKeysGiven);
    for (uint32_t nKey : t.keys) {
        if (nKey < 1 || nKey > t.sizes.size()) return Trouble(pTrack, "stss entry out of range");
        // stss counts samples from 1, so entry 1 marks keys[0]; an entry of 0 was refused above.
        pTrack->keys[nKey - 1] = true;
    }
}

void ReadTrak(Reader r, Mp4Track *pTrack, Tables *pTables) {
    ForBoxes(r.p, r.cb, [&](const std::string &s, Reader b) {
        if (s == "tkhd") {
            int nVersion = (int)b.Get(1);
            // Past the flags, the creation and modification times (8 bytes each in version 1, 4 in
            // version 0), then the track ID and a reserved field.
            b.Skip(3 + (nVersion ? 16 : 8) + 8);
            pTrack->nTrackDuration = b.Get(nVersion ? 8 : 4);
            // 16 bytes of layer, group, volume and reserved fields, then the 36-byte matrix.
            b.Skip(16 + 36);
            // 16.16 fixed point: 0x02800000 divided by 65536 is 640.
            pTrack->tkhdWidth = (double)b.Get(4) / 65536;
            pTrack->tkhdHeight = (double)b.Get(4) / 65536;
        } else if (s == "mdia") {
            ForBoxes(b.p, b.cb, [&](const std::string &s2, Reader m) {
                if (s2 == "mdhd") {
                    int nVersion = (int)m.Get(1);
                    // Unlike in tkhd, no track ID stands between the times and the next field,
                    // which is the timescale.
                    m.Skip(3 + (nVersion ? 16 : 8));
                    pTrack->nMediaTimescale = (uint32_t)m.Get(4);
                    pTrack->nMediaDuration = m.Get(nVersion ? 8 : 4);
                } else if (s2 == "minf") {
                    ForBoxes(m.p, m.cb, [&](const std::string &s3, Reader i) {
                        if (s3 == "stbl") ReadStbl(i, pTrack, pTables);
                    });
                }
            });
        }
    });
}

}  // namespace

Mp4Track ReadMp4(const std::string &sBytes) {
    Mp4Track track;
    Tables tables;
    const uint8_t *p = (const uint8_t *)sBytes.data();
    bool bOk = ForBoxes(p, sBytes.size(), [&](const std::string &s, Reader r) {
        // Each top-level type is noted, though only moov is opened, so a caller can check the
        // order of the boxes.
        track.top.push_back(s);
        if (s != "moov") return;
        ForBoxes(r.p, r.cb, [&](const std::string &s2, Reader b) {
            if (s2 == "mvhd") {
                int nVersion = (int)b.Get(1);
                b.Skip(3 + (nVersion ? 16 : 8));
                track.nMovieTimescale = (uint32_t)b.Get(4);
                track.nMovieDuration = b.Get(nVersion ? 8 : 4);
            } else if (s2 == "trak") {
                ReadTrak(b, &track, &tables);
            }
        });
    });
    // FindSamples still runs after this, over whatever tables were read.
    if (!bOk) Trouble(&track, "box sizes do not add up");
    FindSamples(sBytes, tables, &track);
    return track;
}

namespace {

// Goes row by row because decoder rows may be padded: with w 5 and nStride 32, row 1 starts at
// byte 32 in p but at byte 5 in the output.
void CopyPlane(const uint8_t *p, int nStride, int w, int h, std::vector<uint8_t> *pOut) {
    pOut->resize((size_t)w * (size_t)h);
    for (int y = 0; y < h; ++y) std::memcpy(&(*pOut)[(size_t)y * w], p + (size_t)y * nStride, w);
}

// Copies the pixels, so the frame outlives the decoder's own buffers. Chroma rounds up: a 5 x 3
// picture has 3 x 2 chroma planes.
DecodedFrame Frame(const uint8_t *const planes[3], int nStrideY, int nStrideC, int w, int h) {
    DecodedFrame f;
    f.nWidth = w;
    f.nHeight = h;
    CopyPlane(planes[0], nStrideY, w, h, &f.y);
    CopyPlane(planes[1], nStrideC, (w + 1) / 2, (h + 1) / 2, &f.cb);
    CopyPlane(planes[2], nStrideC, (w + 1) / 2, (h + 1) / 2, &f.cr);
    return f;
}

}  // namespace

// Turns the length-prefixed units of each sample into the start-code form that openh264 reads, and
// feeds one sample per call. Frames are appended to *pFrames, so those decoded before an error
// stay there.
bool DecodeH264(const std::vector<uint8_t> &avcC, const std::vector<std::string> &samples,
                std::vector<DecodedFrame> *pFrames, std::string *pError) {
    // Parameter sets from the record, each after a start code.
    std::string sHead;
    const char kStart[] = {0, 0, 0, 1};
    // Skips version, profile, compatibility, level and length size; the SPS count is next.
    size_t n = 5;
    for (int nKind = 0; nKind < 2; ++nKind) {
        if (n >= avcC.size()) return *pError = "avcC cut short", false;
        // The first pass reads SPS units, the second PPS units. The SPS count has just the low 5
        // bits of its byte, so 0xE1 means 1, while the PPS count has the whole byte.
        int nCount = avcC[n++] & (nKind == 0 ? 0x1F : 0xFF);
        for (int i = 0; i < nCount; ++i) {
            if (n + 2 > avcC.size()) return *pError = "avcC cut short", false;
            size_t cb = (size_t)avcC[n] << 8 | avcC[n + 1];
            if (n + 2 + cb > avcC.size()) return *pError = "avcC cut short", false;
            sHead += std::string(kStart, 4) + std::string((const char *)&avcC[n + 2], cb);
            n += 2 + cb;
        }
    }
    ISVCDecoder *pDecoder = nullptr;
    if (WelsCreateDecoder(&pDecoder) != 0) return *pError = "no decoder", false;
    SDecodingParam param;
    std::memset(&param, 0, sizeof param);
    param.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
    bool bOk = pDecoder->Initialize(&param) == 0;
    for (size_t i = 0; bOk && i < samples.size(); ++i) {
        // The parameter sets go in once, ahead of the first sample, and the decoder keeps them for
        // the rest.
        std::string sUnit = i == 0 ? sHead : "";
        const std::string &s = samples[i];
        for (size_t k = 0; k + 4 <= s.size();) {
            // Lengths are 4 bytes, big-endian: 00 00 01 00 is 256. Each char goes through uint8_t
            // first, since a negative one would be sign-extended and set the upper bits.
            size_t cb = (size_t)(uint8_t)s[k] << 24 | (size_t)(uint8_t)s[k + 1] << 16 |
                        (size_t)(uint8_t)s[k + 2] << 8 | (uint8_t)s[k + 3];
            // The loop condition guarantees k + 4 <= s.size(), so this subtraction cannot wrap.
            if (cb > s.size() - k - 4) return *pError = "NAL length past the sample", false;
            sUnit += std::string(kStart, 4) + s.substr(k + 4, cb);
            k += 4 + cb;
        }
        unsigned char *planes[3] = {};
        SBufferInfo info;
        std::memset(&info, 0, sizeof info);
        if (pDecoder->DecodeFrameNoDelay((const unsigned char *)sUnit.data(), (int)sUnit.size(),
                                         planes, &info) != 0) {
            *pError = "sample " + std::to_string(i) + " does not decode";
            bOk = false;
        } else if (info.iBufferStatus == 1) {
            // Success alone does not mean a picture came out; iBufferStatus 1 does. iStride has
            // one entry for luma and one shared by both chroma planes.
            const SSysMEMBuffer &b = info.UsrData.sSystemBuffer;
            pFrames->push_back(Frame(planes, b.iStride[0], b.iStride[1], b.iWidth, b.iHeight));
        }
    }
    // Main profile may hold frames back for display order: they come last.
    int nLeft = 0;
    pDecoder->GetOption(DECODER_OPTION_NUM_OF_FRAMES_REMAINING_IN_BUFFER, &nLeft);
    for (int i = 0; bOk && i < nLeft; ++i) {
        unsigned char *planes[3] = {};
        SBufferInfo info;
        std::memset(&info, 0, sizeof info);
        if (pDecoder->FlushFrame(planes, &info) != 0) {
            *pError = "the last frames do not decode";
            bOk = false;
        } else if (info.iBufferStatus == 1) {
            const SSysMEMBuffer &b = info.UsrData.sSystemBuffer;
            pFrames->push_back(Frame(planes, b.iStride[0], b.iStride[1], b.iWidth, b.iHeight));
        }
    }
    pDecoder->Uninitialize();
    WelsDestroyDecoder(pDecoder);
    return bOk;
}

bool DecodeAv1(const std::vector<std::string> &samples, std::vector<DecodedFrame> *pFrames,
               std::string *pError) {
    Dav1dSettings settings;
    dav1d_default_settings(&settings);
    // One thread and a frame delay of 1 keep dav1d from holding pictures back for parallel
    // decoding.
    settings.n_threads = 1;
    settings.max_frame_delay = 1;
    Dav1dContext *pContext = nullptr;
    if (dav1d_open(&pContext, &settings) != 0) return *pError = "no decoder", false;
    // Fetches one picture at most, or with bDrain all that are left. EAGAIN means none is ready
    // and counts as success; other negative results are errors.
    auto take = [&](bool bDrain) {
        for (;;) {
            Dav1dPicture picture = {};
            int nResult = dav1d_get_picture(pContext, &picture);
            if (nResult == DAV1D_ERR(EAGAIN)) return true;
            if (nResult < 0) return false;
            const uint8_t *planes[3] = {(const uint8_t *)picture.data[0],
                                        (const uint8_t *)picture.data[1],
                                        (const uint8_t *)picture.data[2]};
            pFrames->push_back(Frame(planes, (int)picture.stride[0], (int)picture.stride[1],
                                     picture.p.w, picture.p.h));
            // Has to follow the copy made by Frame, as the planes belong to the picture.
            dav1d_picture_unref(&picture);
            if (!bDrain) return true;
        }
    };
    bool bOk = true;
    for (size_t i = 0; bOk && i < samples.size(); ++i) {
        Dav1dData data = {};
        uint8_t *p = dav1d_data_create(&data, samples[i].size());
        if (!p) return *pError = "no memory", false;
        std::memcpy(p, samples[i].data(), samples[i].size());
        // dav1d may take only part of the data, or answer EAGAIN until a picture is fetched.
        // Calling take after each attempt makes room, so data.sz can reach 0.
        while (bOk && data.sz > 0) {
            int nResult = dav1d_send_data(pContext, &data);
            if (nResult < 0 && nResult != DAV1D_ERR(EAGAIN)) bOk = false;
            if (bOk && !take(false)) bOk = false;
        }
        // After an error, what dav1d did not take still belongs to this function.
        if (data.sz > 0) dav1d_data_unref(&data);
        if (!bOk) *pError = "sample " + std::to_string(i) + " does not decode";
    }
    if (bOk && !take(true)) bOk = false, *pError = "the last frames do not decode";
    dav1d_close(&pContext);
    return bOk;
}

namespace {

// Bits of an SPS, emulation prevention bytes dropped as they come.
struct SpsBits {
    std::vector<uint8_t> rbsp;
    size_t nBit = 0;
    bool bShort = false;
    // Most significant bit first: U(3) on byte 0xA0 gives 5. n may be over 32 for fields that are
    // only skipped; v then keeps just the last bits.
    unsigned U(int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i, ++nBit) {
            if (nBit / 8 >= rbsp.size()) return bShort = true, 0;
            v = (v << 1) | ((rbsp[nBit / 8] >> (7 - nBit % 8)) & 1);
        }
        return v;
    }
    // Exp-Golomb: n zeros, a 1, then n more bits. 00101 has n = 2 and the suffix 01, so the value
    // is 3 + 1 = 4. Past the end U returns 0 for ever, so the loop also stops on bShort.
    unsigned Ue() {
        int n = 0;
        while (!U(1) && !bShort && n < 32) ++n;
        return (1u << n) - 1 + U(n);
    }
};

}  // namespace

// Each early return leaves bOk false, but fields read by then keep their values.
SpsInfo ReadSps(const std::vector<uint8_t> &nal) {
    SpsInfo info;
    SpsBits b;
    for (size_t i = 0, nZeros = 0; i < nal.size(); ++i) {
        // After two zeros a 3 is only padding against false start codes: 00 00 03 01 becomes 00 00
        // 01. The zero count starts afresh after it.
        if (nZeros >= 2 && nal[i] == 3) {
            nZeros = 0;
            continue;
        }
        nZeros = nal[i] == 0 ? nZeros + 1 : 0;
        b.rbsp.push_back(nal[i]);
    }
    b.U(8);
    unsigned nProfile = b.U(8);
    // Baseline, Main and Extended have no chroma format fields here. In other profiles such fields
    // may follow the sps id and would shift everything after it.
    if (nProfile != 66 && nProfile != 77 && nProfile != 88) return info;
    b.U(16);
    b.Ue();  // sps id
    b.Ue();  // log2_max_frame_num_minus4
    // Type 0 is followed by one more field and type 2 by none; type 1 brings a list that is not
    // read.
    unsigned nPoc = b.Ue();
    if (nPoc == 0) b.Ue();
    if (nPoc == 1) return info;
    b.Ue();
    b.U(1);
    // Stored less one, in macroblocks of 16 pixels: a coded 39 means 40, or 640 pixels. Widening
    // comes before the + 1 so that it cannot wrap.
    info.nWidthMbs = (long long)b.Ue() + 1;
    info.nHeightMbs = (long long)b.Ue() + 1;
    if (!b.U(1)) b.U(1);  // frame_mbs_only_flag, mb_adaptive_frame_field_flag
    b.U(1);
    if (b.U(1)) {
        // 1080 lines need 68 macroblocks, which is 1088, so the bottom crop is 4 units of two
        // lines.
        for (long long &n : info.crop) n = b.Ue();
    }
    if (b.U(1)) {                              // vui_parameters_present_flag
        // 255 announces an explicit ratio in two 16-bit numbers.
        if (b.U(1) && b.U(8) == 255) b.U(32);  // aspect ratio
        if (b.U(1)) b.U(1);                    // overscan
        if (b.U(1)) {                          // video_signal_type_present_flag
            b.U(3);
            // The range flag precedes the three codes in the stream, so index 3 is set first;
            // without codes the others stay -1.
            info.colour[3] = (int)b.U(1);
            if (b.U(1)) {
                for (int i = 0; i < 3; ++i) info.colour[i] = (int)b.U(8);
            }
        }
        if (b.U(1)) {
            for (int &n : info.chromaLoc) n = (int)b.Ue();
        }
        if (b.U(1)) b.U(65);  // timing_info: num_units_in_tick, time_scale, fixed rate
        // HRD parameters are never written here, nor expected.
        if (b.U(1) || b.U(1)) return info;
        b.U(1);        // pic_struct_present_flag
        if (b.U(1)) {  // bitstream_restriction_flag
            b.U(1);
            for (int i = 0; i < 6; ++i) b.Ue();
        }
    }
    // rbsp_trailing_bits: the stop bit, then zeros to the end.
    bool bStop = b.U(1) == 1;
    while (b.nBit < b.rbsp.size() * 8) bStop = bStop && b.U(1) == 0;
    info.bOk = bStop && !b.bShort;
    return info;
}

// Looks at the first SPS only: its length is in bytes 6 and 7 and its data starts at 8. A record
// cut short leaves colour untouched, while an SPS that fails later still has its values copied.
bool AvcColour(const std::vector<uint8_t> &avcC, int colour[4]) {
    if (avcC.size() < 8) return false;
    size_t cb = (size_t)avcC[6] << 8 | avcC[7];
    if (8 + cb > avcC.size()) return false;
    SpsInfo info = ReadSps(std::vector<uint8_t>(avcC.begin() + 8, avcC.begin() + 8 + (long)cb));
    std::copy(info.colour, info.colour + 4, colour);
    return info.bOk;
}

std::string CheckAv1Config(const std::vector<uint8_t> &av1C, int w, int h) {
    // 0x81 is the marker bit with version 1. The fifth byte is the least that a sequence header
    // needs.
    if (av1C.size() < 5 || av1C[0] != 0x81) return "not an av1C record of version 1";
    Dav1dSequenceHeader header;
    if (dav1d_parse_sequence_header(&header, av1C.data() + 4, av1C.size() - 4) != 0) {
        return "no sequence header after the record's four bytes";
    }
    const auto &op = header.operating_points[0];
    // The record holds one level index where dav1d gives two parts: level 4.1 is (4 - 2) * 4 + 1 =
    // 9.
    int nLevel = (op.major_level - 2) * 4 + op.minor_level;
    // The order decides which difference is reported first. For subsampling and depth, 0x0C wants
    // both subsampling bits set and high depth, twelve bit and monochrome clear; the mask 0x7C
    // leaves out tier and chroma position.
    const struct {
        const char *pszWhat;
        int nGot, nWant;
    } kFields[] = {
        {"profile", av1C[1] >> 5, header.profile},
        {"level", av1C[1] & 0x1F, nLevel},
        {"tier", av1C[2] >> 7, op.tier},
        {"subsampling and depth", av1C[2] & 0x7C, 0x0C},
        {"profile 0", header.profile, 0},
        {"8 bits", header.hbd, 0},
        {"4:2:0", header.layout, DAV1D_PIXEL_LAYOUT_I420},
        {"primaries", header.pri, DAV1D_COLOR_PRI_BT709},
        {"transfer", header.trc, DAV1D_TRC_BT709},
        {"matrix", header.mtrx, DAV1D_MC_BT709},
        {"limited range", header.color_range, 0},
        {"width", header.max_width, w},
        {"height", header.max_height, h},
    };
    for (const auto &field : kFields) {
        if (field.nGot != field.nWant) {
            return std::string(field.pszWhat) + ": " + std::to_string(field.nGot) + ", not " +
                   std::to_string(field.nWant);
        }
    }
    return "";
}

// Peak squared over the mean squared error, in decibels: planes that differ by 1 in every pixel
// give 10 * log10(65025), about 48.13.
double PlanePsnr(const uint8_t *pa, int wa, const uint8_t *pb, int wb, int w, int h) {
    double dSum = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double d = (double)pa[(size_t)y * wa + x] - pb[(size_t)y * wb + x];
            dSum += d * d;
        }
    }
    // Equal planes would divide by zero below.
    if (dSum == 0) return 99;
    // Starting with 255.0 keeps the whole product in double, so w * h is not multiplied as int.
    return 10 * std::log10(255.0 * 255.0 * w * h / dSum);
}
