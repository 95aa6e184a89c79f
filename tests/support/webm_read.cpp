// SPDX-License-Identifier: MIT
// libwebm's callback parser walks the file once; libvpx decodes the frames.
#include "webm_read.h"

#include "video_read.h"

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <webm/buffer_reader.h>
#include <webm/callback.h>
#include <webm/webm_parser.h>

#include <cmath>

namespace {

// Parses a WebM file into a WebmFile and decodes its frames to RGB. ReadWebm feeds the bytes to
// libwebm, which calls Collector as elements come by. The callbacks depend on that order: OnFrame
// and OnBlockGroupEnd work on the frame BeginFrame added last. CheckCues waits until the parse is
// over, when the cluster positions are known. DecodeWebm then picks libvpx or DecodeAv1 by codec
// ID, and both ways end in ToRgb.
class Collector : public webm::Callback {
public:
    explicit Collector(WebmFile *pFile) : m_pFile(pFile) {}

    webm::Status OnEbml(const webm::ElementMetadata &, const webm::Ebml &ebml) override {
        m_pFile->sDocType = ebml.doc_type.value();
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnSegmentBegin(const webm::ElementMetadata &metadata,
                                webm::Action *pAction) override {
        // Cue positions count from the first byte after the Segment header, so this base is needed
        // before any Cluster: a header of 12 bytes at 40 gives 52.
        m_pFile->nSegmentDataStart = metadata.position + metadata.header_size;
        *pAction = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnInfo(const webm::ElementMetadata &, const webm::Info &info) override {
        m_pFile->nTimecodeScale = info.timecode_scale.value();
        if (info.duration.is_present()) m_pFile->dDuration = info.duration.value();
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnTrackEntry(const webm::ElementMetadata &,
                              const webm::TrackEntry &entry) override {
        // A further track overwrites the fields below, so they describe the last one; nTracks
        // tells how many came.
        ++m_pFile->nTracks;
        m_pFile->sCodecId = entry.codec_id.value();
        m_pFile->codecPrivate = entry.codec_private.value();
        m_pFile->nDefaultDurationNs = entry.default_duration.value();
        const webm::Video &video = entry.video.value();
        m_pFile->nPixelWidth = video.pixel_width.value();
        m_pFile->nPixelHeight = video.pixel_height.value();
        m_pFile->nDisplayWidth = video.display_width.value();
        m_pFile->nDisplayHeight = video.display_height.value();
        // Without a Colour element these fields keep the values WebmFile started with, as the
        // siting fields do when absent.
        if (video.colour.is_present()) {
            const webm::Colour &colour = video.colour.value();
            m_pFile->nMatrix = (int)colour.matrix_coefficients.value();
            m_pFile->nRange = (int)colour.range.value();
            m_pFile->nTransfer = (int)colour.transfer_characteristics.value();
            m_pFile->nPrimaries = (int)colour.primaries.value();
            if (colour.chroma_siting_x.is_present())
                m_pFile->nSitingHorz = (int)colour.chroma_siting_x.value();
            if (colour.chroma_siting_y.is_present())
                m_pFile->nSitingVert = (int)colour.chroma_siting_y.value();
        }
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnClusterBegin(const webm::ElementMetadata &metadata, const webm::Cluster &cluster,
                                webm::Action *pAction) override {
        m_nClusterMs = (int64_t)cluster.timecode.value();
        // Put on the same base as the cue positions, so CheckCues can compare them directly: a
        // Cluster at 552 with data from 52 gives 500.
        m_clusterStarts.push_back(metadata.position - m_pFile->nSegmentDataStart);
        m_bFirstInCluster = true;
        *pAction = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnSimpleBlockBegin(const webm::ElementMetadata &, const webm::SimpleBlock &block,
                                    webm::Action *pAction) override {
        // A SimpleBlock carries its own key flag, so the frame is complete but for its bytes.
        BeginFrame(block, block.is_key_frame, false);
        *pAction = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnBlockBegin(const webm::ElementMetadata &, const webm::Block &block,
                              webm::Action *pAction) override {
        // A Block has no key flag; false holds until OnBlockGroupEnd has seen the references.
        BeginFrame(block, false, true);
        *pAction = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnBlockGroupEnd(const webm::ElementMetadata &,
                                 const webm::BlockGroup &group) override {
        WebmFrame &frame = m_pFile->frames.back();
        if (group.duration.is_present()) frame.nDurationMs = (int64_t)group.duration.value();
        // A block that refers to no other frame can be decoded alone, which makes it a key.
        frame.bKey = group.references.empty();
        // BeginFrame noted false for this Cluster before the references were known, so the entry
        // is set again.
        if (m_bGroupFirstInCluster) m_clusterKey.back() = frame.bKey;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnFrame(const webm::FrameMetadata &, webm::Reader *pReader,
                         std::uint64_t *pnRemaining) override {
        std::vector<uint8_t> &data = m_pFile->frames.back().data;
        // Read may give less than asked. The buffer grows by what remains and is cut to what came:
        // with 100 wanted and 60 read it keeps 60, and the next round asks for 40.
        while (*pnRemaining > 0) {
            size_t nAt = data.size();
            data.resize(nAt + (size_t)*pnRemaining);
            std::uint64_t nRead = 0;
            webm::Status status = pReader->Read((size_t)*pnRemaining, &data[nAt], &nRead);
            data.resize(nAt + (size_t)nRead);
            *pnRemaining -= nRead;
            // Hands the reader's status back to the parser, and also ends a loop that would no
            // longer advance.
            if (!status.ok() || nRead == 0) return status;
        }
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnCuePoint(const webm::ElementMetadata &, const webm::CuePoint &point) override {
        m_pFile->cueTimes.push_back(point.time.value());
        for (const auto &positions : point.cue_track_positions) {
            m_cuePositions.push_back(positions.value().cluster_position.value());
        }
        return webm::Status(webm::Status::kOkCompleted);
    }

    // Whether every cue points at a Cluster whose first frame is a key.
    void CheckCues() {
        for (uint64_t nAt : m_cuePositions) {
            bool bKey = false;
            for (size_t i = 0; i < m_clusterStarts.size(); ++i) {
                // The two vectors pair up by index: OnClusterBegin adds the position, the
                // Cluster's first BeginFrame the key flag. A cue that matches no Cluster start
                // stays false.
                if (m_clusterStarts[i] == nAt) bKey = m_clusterKey[i];
            }
            m_pFile->cueKeyFrameAt.push_back(bKey);
        }
    }

private:
    void BeginFrame(const webm::Block &block, bool bKey, bool bInGroup) {
        WebmFrame frame;
        // Block times are offsets from their Cluster's: 5000 and 33 give 5033.
        frame.nMs = m_nClusterMs + block.timecode;
        frame.bKey = bKey;
        frame.bInGroup = bInGroup;
        m_pFile->frames.push_back(frame);
        if (m_bFirstInCluster) m_clusterKey.push_back(bKey);
        // Has to be worked out before the next line clears m_bFirstInCluster.
        m_bGroupFirstInCluster = m_bFirstInCluster && bInGroup;
        m_bFirstInCluster = false;
    }

    WebmFile *m_pFile;
    int64_t m_nClusterMs = 0;
    bool m_bFirstInCluster = false;
    bool m_bGroupFirstInCluster = false;  // the BlockGroup open begins its Cluster
    std::vector<uint64_t> m_clusterStarts, m_cuePositions;
    std::vector<bool> m_clusterKey;
};

// Limits the value before rounding, so the cast cannot wrap: -3 becomes 0 and 260 becomes 255.
uint8_t Clamp(double d) { return (uint8_t)std::lround(d < 0 ? 0 : d > 255 ? 255 : d); }

// BT.709 limited range back to RGB, each chroma sample over its 2 x 2 block.
TestImage ToRgb(int w, int h, const uint8_t *pY, int nStrideY, const uint8_t *pCb,
                const uint8_t *pCr, int nStrideC) {
    TestImage image;
    image.nWidth = w;
    image.nHeight = h;
    image.rgb.resize((size_t)w * (size_t)h * 3);
    for (int y = 0; y < h; ++y) {
        const uint8_t *pRowY = pY + (size_t)y * (size_t)nStrideY;
        // Rows 0 and 1 share chroma row 0, rows 2 and 3 row 1; columns go the same way with x / 2.
        const uint8_t *pRowCb = pCb + (size_t)(y / 2) * (size_t)nStrideC;
        const uint8_t *pRowCr = pCr + (size_t)(y / 2) * (size_t)nStrideC;
        for (int x = 0; x < w; ++x) {
            // Stretches luma 16 to 235 over 0 to 255, and chroma 16 to 240 over -127.5 to 127.5
            // around 128.
            double l = 255.0 / 219 * (pRowY[x] - 16);
            double cb = 255.0 / 224 * (pRowCb[x / 2] - 128);
            double cr = 255.0 / 224 * (pRowCr[x / 2] - 128);
            uint8_t *p = &image.rgb[((size_t)y * (size_t)w + (size_t)x) * 3];
            // With both chroma samples at 128 only l is left, and the pixel is grey: luma 126
            // gives 128.08, so 128 three times.
            p[0] = Clamp(l + 1.5748 * cr);
            p[1] = Clamp(l - 0.1873 * cb - 0.4681 * cr);
            p[2] = Clamp(l + 1.8556 * cb);
        }
    }
    return image;
}

DecodedVideo DecodeVp9(const WebmFile &file) {
    DecodedVideo video;
    vpx_codec_ctx_t codec;
    if (vpx_codec_dec_init(&codec, vpx_codec_vp9_dx(), nullptr, 0) != VPX_CODEC_OK) {
        video.sError = "no VP9 decoder";
        return video;
    }
    // The flags start true and one differing picture turns them off for good. They also stay true
    // when no picture comes out.
    video.bOk = video.bBt709 = video.bStudio = true;
    for (const WebmFrame &frame : file.frames) {
        if (vpx_codec_decode(&codec, frame.data.data(), (unsigned)frame.data.size(), nullptr, 0) !=
            VPX_CODEC_OK) {
            video.bOk = false;
            video.sError = vpx_codec_error(&codec);
            break;
        }
        vpx_codec_iter_t iter = nullptr;
        // One packet may give no picture or several. The image belongs to the codec, so ToRgb
        // copies it before the next decode call.
        while (vpx_image_t *p = vpx_codec_get_frame(&codec, &iter)) {
            video.bBt709 = video.bBt709 && p->cs == VPX_CS_BT_709;
            video.bStudio = video.bStudio && p->range == VPX_CR_STUDIO_RANGE;
            video.frames.push_back(ToRgb((int)p->d_w, (int)p->d_h, p->planes[VPX_PLANE_Y],
                                         p->stride[VPX_PLANE_Y], p->planes[VPX_PLANE_U],
                                         p->planes[VPX_PLANE_V], p->stride[VPX_PLANE_U]));
        }
    }
    // Reached after a failed frame too, since the break leaves only the loop.
    vpx_codec_destroy(&codec);
    return video;
}

DecodedVideo DecodeAv1Track(const WebmFile &file) {
    DecodedVideo video;
    std::vector<std::string> samples;
    for (const WebmFrame &frame : file.frames)
        samples.emplace_back(frame.data.begin(), frame.data.end());
    std::vector<DecodedFrame> decoded;
    // DecodedFrame carries no colour signalling, so bBt709 and bStudio keep their defaults on this
    // path.
    video.bOk = DecodeAv1(samples, &decoded, &video.sError);
    for (const DecodedFrame &f : decoded) {
        // The planes are packed, so strides equal plane widths: a picture 5 wide has a chroma
        // stride of 3.
        int nStrideC = (f.nWidth + 1) / 2;
        video.frames.push_back(
            ToRgb(f.nWidth, f.nHeight, f.y.data(), f.nWidth, f.cb.data(), f.cr.data(), nStrideC));
    }
    return video;
}

}  // namespace

WebmFile ReadWebm(const std::string &sPath) {
    WebmFile file;
    std::string sBytes = ReadFileBytes(sPath);
    webm::BufferReader reader(std::vector<uint8_t>(sBytes.begin(), sBytes.end()));
    Collector collector(&file);
    webm::WebmParser parser;
    // Empty bytes count as not parsed, and the parser is not started on them.
    file.bParsed = !sBytes.empty() && parser.Feed(&collector, &reader).completed_ok();
    // Runs after a failed parse as well, over the cues and Clusters collected so far.
    collector.CheckCues();
    return file;
}

DecodedVideo DecodeWebm(const WebmFile &file) {
    if (file.sCodecId == "V_VP9") return DecodeVp9(file);
    if (file.sCodecId == "V_AV1") return DecodeAv1Track(file);
    // Any other codec ID gives no frames, and the error names it.
    DecodedVideo video;
    video.sError = "no decoder for " + file.sCodecId;
    return video;
}
