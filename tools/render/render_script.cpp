// SPDX-License-Identifier: MIT
// Reading a script: JSON through nlohmann's reader (no exceptions: the
// parse reports failure as a discarded value, and every field is checked
// for its type before it is read), the pictures through the renderer's own
// PNG decoder, their digests through OpenSSL. Every part is checked before
// the run starts, so a damaged script never replays in part.
#include "render_script.h"

#include <openssl/evp.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "pelluna/ripple.h"
#include "shell.h"

namespace {

using nlohmann::json;

// Turns script bytes into checked ScriptSurface data and later feeds their events to the engine.
// LoadRenderScript reads the bytes and ParseRenderScript hands the JSON document down from script
// to surface to presets, events and picture, each field going through a small typed reader. They
// share one Reader: the first failure writes the reason, with the place it happened, and false
// travels straight up. ScriptInput then ties one surface to a ScriptReplay, whose cursor AfterTick
// moves forward during the run. That cursor relies on the tick order which ReadEvents enforces.
const char *const kModeNames[4] = {"off", "rain", "mover", "storm"};  // by AUTO_*

// Passed down through the readers. Whoever steps into a surface or an event sets sWhere first,
// since Fail puts it in front of the reason.
struct Reader {
    std::string sWhere;  // "surface 2, event 7: "
    std::string *pError;
};

// Returns false so that a caller can report and leave in one statement. A bad field may read "the
// script is damaged: surface 2: event 7: x is missing".
bool Fail(Reader *r, const std::string &sWhy) {
    *r->pError = "the script is damaged: " + r->sWhere + sWhy;
    return false;
}

// o[name] as an integer in lo..hi.
bool Int(Reader *r, const json &o, const char *pszName, int64_t lo, int64_t hi, int64_t *pv) {
    auto it = o.find(pszName);
    if (it == o.end()) return Fail(r, std::string(pszName) + " is missing");
    bool bIn = false;
    // The parser stores whole numbers without a minus sign as unsigned, and is_number_integer is
    // true for those too, so the unsigned case has to come first. A number such as 1.0 is stored
    // as floating point, matches neither branch and is refused.
    if (it->is_number_unsigned()) {
        uint64_t u = it->get<uint64_t>();
        // The upper bound is compared unsigned, before the cast counts: 18446744073709551615 would
        // become -1 as int64_t and could pass for a valid negative value. This needs hi to be 0 or
        // more, which holds for the callers here.
        bIn = u <= (uint64_t)hi && (int64_t)u >= lo;
        *pv = (int64_t)u;
    } else if (it->is_number_integer()) {
        *pv = it->get<int64_t>();
        bIn = *pv >= lo && *pv <= hi;
    }
    // An out-of-range number has already been stored in *pv, so a caller may use it only after a
    // true result.
    if (bIn) return true;
    return Fail(r, std::string(pszName) + " is not a whole number from " + std::to_string(lo) +
                       " to " + std::to_string(hi));
}

// Goes through a local 64-bit value, so *pv keeps its old content when the field is refused.
bool Int32(Reader *r, const json &o, const char *pszName, int *pv) {
    int64_t v;
    if (!Int(r, o, pszName, INT32_MIN, INT32_MAX, &v)) return false;
    *pv = (int)v;
    return true;
}

// Hands out a pointer into the JSON document instead of a copy. It stays valid while
// ParseRenderScript holds the document, so nothing that outlives the parse may keep it.
bool String(Reader *r, const json &o, const char *pszName, const std::string **pps) {
    auto it = o.find(pszName);
    if (it == o.end() || !it->is_string()) return Fail(r, std::string(pszName) + " is no text");
    *pps = it->get_ptr<const std::string *>();
    return true;
}

bool Bool(Reader *r, const json &o, const char *pszName, bool *pb) {
    auto it = o.find(pszName);
    if (it == o.end() || !it->is_boolean()) {
        return Fail(r, std::string(pszName) + " is not true or false");
    }
    *pb = it->get<bool>();
    return true;
}

// As with String, *pp points into the document and owns nothing.
bool Object(Reader *r, const json &o, const char *pszName, const json **pp) {
    auto it = o.find(pszName);
    if (it == o.end() || !it->is_object()) return Fail(r, std::string(pszName) + " is no object");
    *pp = &*it;
    return true;
}

bool Array(Reader *r, const json &o, const char *pszName, const json **pp) {
    auto it = o.find(pszName);
    if (it == o.end() || !it->is_array()) return Fail(r, std::string(pszName) + " is no list");
    *pp = &*it;
    return true;
}

// The match is exact and case-sensitive. The position in kModeNames is the mode number, so the
// order of that table must not change on its own.
int ModeByName(const std::string &s) {
    for (int i = 0; i < 4; ++i) {
        if (s == kModeNames[i]) return i;
    }
    return -1;
}

bool ReadPresets(Reader *r, const json &surface, ScriptSurface *pSurface) {
    const json *pModes;
    if (!Object(r, surface, "modes", &pModes)) return false;
    // All four modes must be present with all three numbers, "off" included, because a mode event
    // may later pick any of them.
    for (int i = 0; i < 4; ++i) {
        const json *pMode;
        ScriptPreset &p = pSurface->presets[i];
        if (!Object(r, *pModes, kModeNames[i], &pMode) || !Int32(r, *pMode, "rate", &p.nRate) ||
            !Int32(r, *pMode, "size", &p.nSize) || !Int32(r, *pMode, "strength", &p.nStrength)) {
            return false;
        }
    }
    return true;
}

// Accepts ticks from nAfter, the tick of the event before, to nLast, both included, so several
// events may share a tick.
bool ReadEvent(Reader *r, const json &e, unsigned nAfter, unsigned nLast, ScriptEvent *pEvent) {
    if (!e.is_object()) return Fail(r, "not an object");
    int64_t nTick;
    const std::string *psType;
    if (!Int(r, e, "tick", nAfter, nLast, &nTick)) return false;
    pEvent->nTick = (unsigned)nTick;
    if (!String(r, e, "type", &psType)) return false;
    if (*psType == "drop") {
        pEvent->kind = SCRIPT_DROP;
        // Only the int32 range is checked. The cell is not compared with the surface's width and
        // height, and AfterTick passes the four values on as they are.
        return Int32(r, e, "x", &pEvent->x) && Int32(r, e, "y", &pEvent->y) &&
               Int32(r, e, "size", &pEvent->nSize) && Int32(r, e, "strength", &pEvent->nStrength);
    }
    if (*psType == "mode") {
        const std::string *psMode;
        pEvent->kind = SCRIPT_MODE;
        if (!String(r, e, "mode", &psMode)) return false;
        pEvent->nMode = ModeByName(*psMode);
        // ModeByName gives -1 for an unknown name, and Fail then turns the result into false. An
        // accepted event therefore has nMode in 0..3, which AfterTick uses as an index into
        // presets without a further check.
        return pEvent->nMode >= 0 || Fail(r, "mode '" + *psMode + "' is no mode");
    }
    if (*psType == "pause" || *psType == "play") {
        pEvent->kind = *psType == "pause" ? SCRIPT_PAUSE : SCRIPT_PLAY;
        return true;
    }
    return Fail(r, "type '" + *psType + "' is none of drop, mode, pause, play");
}

bool ReadEvents(Reader *r, const json &surface, ScriptSurface *pSurface) {
    const json *pEvents;
    if (!Array(r, surface, "events", &pEvents)) return false;
    // Kept so that each event number is added to the surface's prefix and not to that of the event
    // before. It is put back after the loop because ReadPicture reports with the same Reader.
    std::string sWhere = r->sWhere;
    unsigned nAfter = 0;  // ticks never go back
    for (size_t i = 0; i < pEvents->size(); ++i) {
        r->sWhere = sWhere + "event " + std::to_string(i + 1) + ": ";
        ScriptEvent event;
        if (!ReadEvent(r, (*pEvents)[i], nAfter, pSurface->nTicks, &event)) return false;
        nAfter = event.nTick;
        pSurface->events.push_back(event);
    }
    r->sWhere = sWhere;
    return true;
}

// Strict base64: whole groups of four, padding only at the end.
bool Base64(const std::string &s, std::vector<uint8_t> *pOut) {
    // The size limit of 512 MiB also keeps the length within int for the decoder call below.
    if (s.size() % 4 != 0 || s.size() > (size_t)kScriptMaxFileBytes) return false;
    // Counts at most two closing '=' signs: 1 for "TWE=", 2 for "TQ==". In "A===" the third one is
    // left to the loop below, which refuses it.
    size_t nPad = s.size() >= 1 && s[s.size() - 1] == '='
                      ? (s.size() >= 2 && s[s.size() - 2] == '=' ? 2 : 1)
                      : 0;
    // EVP_DecodeBlock trims white space at the ends of its input, so the alphabet is checked here
    // first to keep the format strict.
    for (size_t i = 0; i + nPad < s.size(); ++i) {
        char c = s[i];
        bool bOk = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '+' || c == '/';
        if (!bOk) return false;
    }
    // The decoder writes three bytes for each group of four, padding included, so the buffer must
    // have the full size first and is cut afterwards. "TQ==" decodes to 3 bytes, of which 1
    // remains.
    pOut->resize(s.size() / 4 * 3);
    if (s.empty()) return true;
    int n = EVP_DecodeBlock(pOut->data(), (const unsigned char *)s.data(), (int)s.size());
    if (n < 0 || (size_t)n != pOut->size()) return false;
    pOut->resize(pOut->size() - nPad);
    return true;
}

// Checks in the order base64, PNG, size, digest, each step needing the result of the one before.
bool ReadPicture(Reader *r, const json &surface, int w, int h, ScriptSurface *pSurface) {
    const json *pPicture;
    const std::string *psPng, *psSha;
    if (!Object(r, surface, "picture", &pPicture) || !String(r, *pPicture, "png", &psPng) ||
        !String(r, *pPicture, "sha256", &psSha)) {
        return false;
    }
    std::vector<uint8_t> png;
    if (!Base64(*psPng, &png)) return Fail(r, "the picture is no base64");
    std::string sWhy;
    if (!DecodePicture(png.data(), png.size(), "the picture", &pSurface->picture, &sWhy)) {
        return Fail(r, sWhy);
    }
    const Picture &p = pSurface->picture;
    if (p.nWidth != w || p.nHeight != h) {
        return Fail(r, "the picture is " + std::to_string(p.nWidth) + " x " +
                           std::to_string(p.nHeight) + ", not " + std::to_string(w) + " x " +
                           std::to_string(h));
    }
    pSurface->sSha256 = PictureSha256(p);
    // Compared as text, so a digest written in upper-case hex does not match.
    if (*psSha != pSurface->sSha256) return Fail(r, "the picture's cells do not match its sha256");
    return true;
}

bool ReadSurface(Reader *r, const json &surface, ScriptSurface *pSurface) {
    if (!surface.is_object()) return Fail(r, "not an object");
    int64_t w, h, nRandom, nTicks;
    const std::string *psKernel;
    if (!Int(r, surface, "width", 3, kPictureMaxSide, &w) ||
        !Int(r, surface, "height", 3, kPictureMaxSide, &h) ||
        !Int(r, surface, "random", 0, UINT32_MAX, &nRandom) ||
        !Int(r, surface, "ticks", 0, kRenderMaxTicks, &nTicks) ||
        !String(r, surface, "kernel", &psKernel)) {
        return false;
    }
    if (*psKernel != "normal" && *psKernel != "wide") {
        return Fail(r, "kernel '" + *psKernel + "' is neither normal nor wide");
    }
    pSurface->bWide = *psKernel == "wide";
    // The range given to Int above makes this cast exact.
    pSurface->uRandom = (uint32_t)nRandom;
    pSurface->nTicks = (unsigned)nTicks;
    // nTicks must be set before this, since ReadEvents uses it as the upper limit for event ticks.
    // The picture, the costliest part to check, is read only once the rest has passed.
    return ReadPresets(r, surface, pSurface) && ReadEvents(r, surface, pSurface) &&
           ReadPicture(r, surface, (int)w, (int)h, pSurface);
}

bool ReadScript(Reader *r, const json &doc, RenderScript *pScript) {
    const std::string *psFormat;
    int64_t nVersion;
    if (!doc.is_object()) return Fail(r, "it is no JSON object");
    if (!String(r, doc, "format", &psFormat)) return false;
    if (*psFormat != "pelluna-script") return Fail(r, "format is '" + *psFormat + "'");
    // The upper limit is far above kScriptVersion on purpose: version 2 has to pass here to reach
    // the message about a newer version instead of being called damaged.
    if (!Int(r, doc, "version", 1, INT32_MAX, &nVersion)) return false;
    if (nVersion > kScriptVersion) {
        *r->pError = "the script is version " + std::to_string(nVersion) +
                     "; this pelluna-render reads version " + std::to_string(kScriptVersion);
        return false;
    }
    const json *pSurfaces;
    if (!Bool(r, doc, "truncated", &pScript->bTruncated) ||
        !Array(r, doc, "surfaces", &pSurfaces)) {
        return false;
    }
    if (pSurfaces->empty()) return Fail(r, "it holds no surface");
    // Sized once before the loop, so the reference taken to each surface stays valid while it is
    // filled.
    pScript->surfaces.resize(pSurfaces->size());
    for (size_t i = 0; i < pSurfaces->size(); ++i) {
        r->sWhere = "surface " + std::to_string(i + 1) + ": ";
        ScriptSurface &surface = pScript->surfaces[i];
        if (!ReadSurface(r, (*pSurfaces)[i], &surface)) return false;
        // Checked, but only the last is replayed: one picture is held at a time.
        if (i + 1 < pSurfaces->size()) std::vector<uint8_t>().swap(surface.picture.bgr);
    }
    return true;
}

// After tick nTick: every event of that tick, into the engine as the
// module gave it (a pause or a play changes nothing there).
void AfterTick(void *pUser, unsigned nTick) {
    ScriptReplay *pReplay = static_cast<ScriptReplay *>(pUser);
    const std::vector<ScriptEvent> &events = pReplay->pSurface->events;
    // The cursor lives in ScriptReplay, so each call goes on where the last one stopped. With
    // events at ticks 0, 0 and 3, the call for tick 0 delivers two, those for 1 and 2 stop at
    // once, and the one for 3 delivers the last. A skipped tick that has events would hold up
    // everything behind it.
    for (; pReplay->nNext < events.size(); ++pReplay->nNext) {
        const ScriptEvent &e = events[pReplay->nNext];
        if (e.nTick != nTick) break;
        if (e.kind == SCRIPT_DROP) RippleDrop(&g_Ripple, e.x, e.y, e.nSize, e.nStrength);
        // Pause and play leave here as well, and the loop's increment still counts them as
        // delivered.
        if (e.kind != SCRIPT_MODE) continue;
        const ScriptPreset &p = pReplay->pSurface->presets[e.nMode];
        RippleSetAuto(&g_Ripple, e.nMode, p.nRate, p.nSize, p.nStrength);
    }
}

}  // namespace

// Clears *pScript and then fills it in place, so after a false result it may hold surfaces read
// before the damage and must not be replayed.
bool ParseRenderScript(const uint8_t *pData, size_t cbData, RenderScript *pScript,
                       std::string *pError) {
    *pScript = RenderScript();
    Reader reader = {"", pError};
    json doc = json::parse(pData, pData + cbData, nullptr, false);
    if (doc.is_discarded()) return Fail(&reader, "it is not JSON");
    return ReadScript(&reader, doc, pScript);
}

bool LoadRenderScript(const std::string &sPath, RenderScript *pScript, std::string *pError) {
    FILE *pFile = std::fopen(sPath.c_str(), "rb");
    if (!pFile) {
        *pError = "--script " + sPath + " cannot be read";
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) {
        if ((int64_t)(data.size() + n) > kScriptMaxFileBytes) break;
        data.insert(data.end(), buffer, buffer + n);
    }
    // The loop ends with n at 0 at the end of the file or on a read error, and with n above 0 only
    // when it broke off over the limit. A file of exactly the limit is accepted. The error flag
    // has to be read before fclose.
    bool bTooBig = n > 0, bFailed = std::ferror(pFile) != 0;
    std::fclose(pFile);
    if (bFailed || bTooBig) {
        *pError = "--script " + sPath +
                  (bTooBig ? " is over " + std::to_string(kScriptMaxFileBytes >> 20) + " MiB"
                           : " cannot be read");
        return false;
    }
    if (ParseRenderScript(data.data(), data.size(), pScript, pError)) return true;
    *pError = "--script " + sPath + ": " + *pError;
    return false;
}

std::string PictureSha256(const Picture &picture) {
    // Packed without row padding and in RGB order, so the digest depends on the pixels alone and
    // not on nStride or the BGR storage.
    std::vector<uint8_t> rgb((size_t)picture.nWidth * (size_t)picture.nHeight * 3);
    uint8_t *p = rgb.data();
    for (int y = 0; y < picture.nHeight; ++y) {
        const uint8_t *pRow = picture.bgr.data() + (size_t)y * (size_t)picture.nStride;
        for (int x = 0; x < picture.nWidth; ++x, p += 3) {
            p[0] = pRow[3 * x + 2];
            p[1] = pRow[3 * x + 1];
            p[2] = pRow[3 * x];
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int cb = 0;
    if (!EVP_Digest(rgb.data(), rgb.size(), digest, &cb, EVP_sha256(), nullptr)) return "";
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < cb; ++i) {
        // High half first: the byte 0xAF adds "af", and the 32 bytes of SHA-256 give 64
        // characters.
        s += kHex[digest[i] >> 4];
        s += kHex[digest[i] & 15];
    }
    return s;
}

// Starts the cursor at the first event again, so one ScriptReplay can serve several runs in turn.
// The returned input keeps pReplay as its user pointer, so it must outlive the run just as the
// surface must.
RenderInput ScriptInput(const ScriptSurface &surface, ScriptReplay *pReplay) {
    pReplay->pSurface = &surface;
    pReplay->nNext = 0;
    RenderInput input = {surface.uRandom, AfterTick, pReplay};
    return input;
}
