// SPDX-License-Identifier: MIT
// pelluna-render --script: the module's picture encoders against libpng and
// OpenSSL, the reader's refusals, and replays against the command line's
// own clicks and right clicks, to every output.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "picture_load.h"
#include "render_args.h"
#include "render_script.h"
#include "render_tool.h"
#include "scratch_test.h"
#include "script_encode.h"

namespace {

using nlohmann::json;

// The image as 24-bit BGR rows with the engine's stride.
std::vector<uint8_t> BgrRows(const TestImage &image, int *pnStride) {
    *pnStride = (image.nWidth * 3 + 3) & ~3;
    // The stride rounds 3 bytes per pixel up to a multiple of 4: 3 pixels take 9 bytes in a row of
    // 12, leaving 3 padding bytes at 0xEE. An encoder that took padding for cells would then give
    // a wrong picture or digest.
    std::vector<uint8_t> bgr((size_t)*pnStride * image.nHeight, 0xEE);  // padding shows
    for (int y = 0; y < image.nHeight; ++y) {
        for (int x = 0; x < image.nWidth; ++x) {
            for (int k = 0; k < 3; ++k) {
                // The source rows are packed without padding, so only the target is indexed by
                // stride. 2 - k reverses the channels: k = 0 takes the source's third byte, blue.
                bgr[(size_t)y * *pnStride + 3 * x + k] =
                    image.rgb[(y * image.nWidth + x) * 3 + 2 - k];
            }
        }
    }
    return bgr;
}

// Two lowercase digits per byte, high half first (0xba gives "ba"), as the digests are compared as
// text.
std::string Hex(const uint8_t *p, size_t n) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) s += std::string{kHex[p[i] >> 4], kHex[p[i] & 15]};
    return s;
}

// The digest as a script carries it. The input is padded BGR, yet the result must equal SHA-256
// over the packed RGB bytes of the image, which the first test checks against OpenSSL.
std::string ModuleSha(const TestImage &image) {
    int nStride;
    std::vector<uint8_t> bgr = BgrRows(image, &nStride);
    uint8_t digest[32];
    ScriptCellsSha256(bgr.data(), image.nWidth, image.nHeight, nStride, digest);
    return Hex(digest, 32);
}

// The module's PNG of the image, base64 as a script holds it.
std::string ModulePngBase64(const TestImage &image) {
    int nStride;
    std::vector<uint8_t> bgr = BgrRows(image, &nStride);
    size_t cb = 0;
    // The buffer belongs to the caller, who releases it with free, not delete.
    uint8_t *p = ScriptPng(bgr.data(), image.nWidth, image.nHeight, nStride, &cb);
    // Base64 makes 4 characters of each 3 bytes begun, and EVP_EncodeBlock also writes a
    // terminating NUL: 100 bytes need 34 groups, so 136 characters and 1 more.
    std::string s(4 * ((cb + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock((unsigned char *)&s[0], p, (int)cb);
    free(p);
    // Cuts the terminating NUL off; left in, it would become part of the JSON string.
    s.resize((size_t)n);
    return s;
}

TEST(ScriptEncode, PngDecodesToTheCellsAndShaIsOpenSsls) {
    // One stored block and several (200 x 120 rows make 72,120 bytes), odd
    // widths whose rows are padded, and every SHA-256 padding case (1 to 25
    // pixels: 3 to 75 bytes cross the 55/56/64-byte edges).
    std::vector<std::pair<int, int>> sizes = {{3, 3}, {7, 5}, {200, 120}, {4097, 3}};
    for (int w = 1; w <= 25; ++w) sizes.push_back({w, 1});
    for (auto [w, h] : sizes) {
        TestImage image = MakeTexture(w, h, (uint32_t)(w * 31 + h));
        Picture picture;
        // Only the four listed sizes go through the PNG decoder; the one-row pictures from the
        // loop above are there for the digest alone.
        if (w >= 3 && h >= 3) {
            int nStride;
            std::vector<uint8_t> bgr = BgrRows(image, &nStride);
            size_t cb = 0;
            uint8_t *p = ScriptPng(bgr.data(), w, h, nStride, &cb);
            ASSERT_NE(p, nullptr);
            std::string sWhy;
            bool bOk = DecodePicture(p, cb, "png", &picture, &sWhy);
            // Freed before the assertion on bOk, because a failed ASSERT returns from the test at
            // once.
            free(p);
            ASSERT_TRUE(bOk) << w << " x " << h << ": " << sWhy;
            ASSERT_EQ(picture.nWidth, w);
            ASSERT_EQ(picture.nHeight, h);
            for (int y = 0; y < h; ++y) {
                // Row by row, since the two strides need not agree, and only over the w * 3 bytes
                // of cells, since the padding is not part of the picture.
                ASSERT_EQ(0, memcmp(&picture.bgr[(size_t)y * picture.nStride],
                                    &bgr[(size_t)y * nStride], (size_t)w * 3));
            }
            EXPECT_EQ(ModuleSha(image), PictureSha256(picture)) << w << " x " << h;
        }
        uint8_t want[EVP_MAX_MD_SIZE];
        unsigned cbWant = 0;
        EVP_Digest(image.rgb.data(), image.rgb.size(), want, &cbWant, EVP_sha256(), nullptr);
        EXPECT_EQ(ModuleSha(image), Hex(want, cbWant)) << w << " x " << h;
    }
    // One pixel with red 'a', green 'b' and blue 'c'. BgrRows turns it into "cba" and one 0xEE
    // byte, so the known digest of "abc" comes out only if the module restores RGB order and skips
    // the padding.
    TestImage abc = {1, 1, {'a', 'b', 'c'}};  // FIPS 180-4's first example
    EXPECT_EQ(ModuleSha(abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The rain, storm and mover numbers must match what the command line uses for those modes, or the
// replay test's two runs would drift apart.
json Presets() {
    auto preset = [](int r, int s, int t) {
        return json{{"rate", r}, {"size", s}, {"strength", t}};
    };
    return {{"off", preset(0, 0, 0)},
            {"rain", preset(4, 6, 500)},
            {"mover", preset(4, 2, 180)},
            {"storm", preset(250, 6, 12)}};
}

// The default size and strength are those of a command line click; the replay test relies on them.
// Nothing is clamped here, so tests can pass positions outside the picture.
json Drop(unsigned t, int x, int y, int nSize = 10, int nStrength = 500) {
    return {{"tick", t}, {"type", "drop"}, {"x", x},
            {"y", y},    {"size", nSize},  {"strength", nStrength}};
}
json Mode(unsigned t, const char *psz) { return {{"tick", t}, {"type", "mode"}, {"mode", psz}}; }

// A script of one surface of image, ticks long, with events.
json Script(const TestImage &image, unsigned nTicks, json events) {
    // Size, PNG and digest all come from the same image, so the reader's cross-checks pass until a
    // test changes one of them. The events must be a JSON array.
    json surface = {{"width", image.nWidth},
                    {"height", image.nHeight},
                    {"kernel", "normal"},
                    {"random", 1},
                    {"paused", true},
                    {"ticks", nTicks},
                    {"modes", Presets()},
                    {"picture", {{"png", ModulePngBase64(image)}, {"sha256", ModuleSha(image)}}},
                    {"events", events}};
    return {{"format", "pelluna-script"},
            {"version", 1},
            {"truncated", false},
            {"surfaces", {surface}}};
}

bool Parse(const std::string &sText, RenderScript *pScript, std::string *pError) {
    return ParseRenderScript((const uint8_t *)sText.data(), sText.size(), pScript, pError);
}

TEST(ScriptReader, ReadsEveryPart) {
    TestImage image = MakeTexture(9, 7, 3);
    // Covers the edges the reader accepts: two events on one tick, an event on the last tick (30
    // of 30), a drop far outside the picture, size 0 and a negative strength.
    json doc = Script(image, 30,
                      {Mode(0, "rain"),
                       Drop(0, -5, 1 << 30, 0, -77),
                       Mode(4, "mover"),
                       {{"tick", 4}, {"type", "pause"}},
                       {{"tick", 30}, {"type", "play"}}});
    doc["surfaces"][0]["kernel"] = "wide";
    doc["surfaces"][0]["random"] = 4294967295u;
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // have type int.
    doc["surfaces"][0]["modes"]["storm"]["rate"] = -2147483647 - 1;
    RenderScript script;
    std::string sError;
    ASSERT_TRUE(Parse(doc.dump(), &script, &sError)) << sError;
    const ScriptSurface &s = script.surfaces.at(0);
    EXPECT_TRUE(s.bWide);
    EXPECT_EQ(s.uRandom, 4294967295u);
    EXPECT_EQ(s.nTicks, 30u);
    EXPECT_EQ(s.presets[3].nRate, INT32_MIN);
    // Presets are indexed off, rain, mover, storm, and an event's nMode uses the same numbers. The
    // JSON object cannot supply that order: nlohmann::json sorts its keys, which would put rain
    // (500) at index 2.
    EXPECT_EQ(s.presets[2].nStrength, 180);
    ASSERT_EQ(s.events.size(), 5u);
    EXPECT_EQ(s.events[1].kind, SCRIPT_DROP);
    EXPECT_EQ(s.events[1].x, -5);
    EXPECT_EQ(s.events[1].y, 1 << 30);
    EXPECT_EQ(s.events[1].nStrength, -77);
    EXPECT_EQ(s.events[2].nMode, 2);
    EXPECT_EQ(s.events[3].kind, SCRIPT_PAUSE);
    EXPECT_EQ(s.events[4].kind, SCRIPT_PLAY);
    EXPECT_EQ(s.picture.nWidth, 9);
    EXPECT_EQ(s.sSha256, ModuleSha(image));
}

TEST(ScriptReader, RefusesDamageWithOneLineNamingIt) {
    TestImage image = MakeTexture(9, 7, 3);
    TestImage other = MakeTexture(8, 7, 4);
    // Event ticks 0, 2 and 5 set the range in the messages below: event 3 may not come before
    // event 2, so its tick runs from 2 to the script's last, 10.
    const json good = Script(image, 10, {Mode(0, "rain"), Drop(2, 1, 1), Drop(5, 2, 2)});
    struct Case {
        const char *pszWhy;
        std::function<void(json &)> damage;
    };
    // The return type is spelled out because a lambda would otherwise return a copy, and the
    // damage would never reach the document.
    auto s0 = [](json &d) -> json & { return d["surfaces"][0]; };
    // Numeric cases sit just outside their range: width 2 under 3, ticks 1000001 over 1000000,
    // rate and x one past the 32-bit limits. The 8 x 7 picture keeps the old digest, so its
    // message also shows that size is checked before digest. The cut PNG keeps 200 characters, a
    // multiple of 4 that is still valid base64 (150 bytes), so the decoder has to refuse it, not
    // the base64 step.
    const Case cases[] = {
        {"the script is version 2; this pelluna-render reads version 1",
         [](json &d) { d["version"] = 2; }},
        {"damaged: version is not a whole number", [](json &d) { d["version"] = 0; }},
        {"damaged: version is not a whole number", [](json &d) { d["version"] = 1.5; }},
        {"damaged: format is 'other'", [](json &d) { d["format"] = "other"; }},
        {"damaged: truncated is not true or false", [](json &d) { d["truncated"] = 0; }},
        {"damaged: it holds no surface", [](json &d) { d["surfaces"] = json::array(); }},
        {"damaged: surface 1: width is not a whole number from 3 to 16384",
         [&](json &d) { s0(d)["width"] = 2; }},
        {"damaged: surface 1: ticks is not a whole number from 0 to 1000000",
         [&](json &d) { s0(d)["ticks"] = 1000001; }},
        {"damaged: surface 1: random is not", [&](json &d) { s0(d)["random"] = -1; }},
        {"damaged: surface 1: kernel 'wider'", [&](json &d) { s0(d)["kernel"] = "wider"; }},
        {"damaged: surface 1: rate is not",
         [&](json &d) { s0(d)["modes"]["rain"]["rate"] = 2147483648u; }},
        {"damaged: surface 1: storm is no object", [&](json &d) { s0(d)["modes"].erase("storm"); }},
        {"damaged: surface 1: event 3: tick is not a whole number from 2 to 10",
         [&](json &d) { s0(d)["events"][2]["tick"] = 1; }},
        {"damaged: surface 1: event 3: tick is not a whole number from 2 to 10",
         [&](json &d) { s0(d)["events"][2]["tick"] = 11; }},
        {"damaged: surface 1: event 2: type 'jump'",
         [&](json &d) { s0(d)["events"][1]["type"] = "jump"; }},
        {"damaged: surface 1: event 1: mode 'drizzle' is no mode",
         [&](json &d) { s0(d)["events"][0]["mode"] = "drizzle"; }},
        {"damaged: surface 1: event 2: x is not",
         [&](json &d) { s0(d)["events"][1]["x"] = -2147483649LL; }},
        {"damaged: surface 1: event 2: size is missing",
         [&](json &d) { s0(d)["events"][1].erase("size"); }},
        {"damaged: surface 1: the picture is no base64",
         [&](json &d) { s0(d)["picture"]["png"] = "iVBO@@@@"; }},
        {"damaged: surface 1: the picture is 8 x 7, not 9 x 7",
         [&](json &d) { s0(d)["picture"]["png"] = ModulePngBase64(other); }},
        {"damaged: surface 1: the picture's cells do not match its sha256",
         [&](json &d) { s0(d)["picture"]["sha256"] = ModuleSha(other); }},
        {"damaged: surface 1: cannot decode the picture",  // a PNG cut short
         [&](json &d) { s0(d)["picture"]["png"] = ModulePngBase64(image).substr(0, 200); }},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case, so that one damage cannot hide behind another.
        json doc = good;
        c.damage(doc);
        RenderScript script;
        std::string sError;
        EXPECT_FALSE(Parse(doc.dump(), &script, &sError)) << c.pszWhy;
        EXPECT_NE(sError.find(c.pszWhy), std::string::npos) << sError;
        EXPECT_EQ(sError.find('\n'), std::string::npos) << sError;
    }
    RenderScript script;
    std::string sError;
    EXPECT_TRUE(Parse(good.dump(), &script, &sError)) << sError;  // the cases' base is sound
    // Empty text, an unclosed object, a document that is no object, and text after the end of the
    // object.
    for (const char *pszText : {"", "{", "[1]", "{\"format\": \"pelluna-script\"} x"}) {
        EXPECT_FALSE(Parse(pszText, &script, &sError));
        EXPECT_EQ(sError.find('\n'), std::string::npos);
    }
}

TEST(ScriptArgs, ScriptExcludesTheInputOptions) {
    const std::vector<std::vector<const char *>> cases = {{"--mode", "storm"},
                                                          {"--click", "0:1,1"},
                                                          {"--right-click", "0"},
                                                          {"--wide"},
                                                          {"--ticks", "5"}};
    for (const auto &extra : cases) {
        std::vector<const char *> argv = {"pelluna-render", "--script", "s.json", "--out", "x.png"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        RenderArgs args;
        std::string sError;
        EXPECT_FALSE(ParseRenderArgs((int)argv.size(), argv.data(), &args, &sError));
        // The whole message is compared, and it names the option, not its value.
        EXPECT_EQ(sError, std::string("--script excludes ") + extra[0]);
    }
    // --picture is the one input option allowed beside --script.
    const char *argv[] = {"pelluna-render", "--script", "s.json", "--picture",
                          "p.png",          "--out",    "x.gif"};
    RenderArgs args;
    std::string sError;
    EXPECT_TRUE(ParseRenderArgs(7, argv, &args, &sError)) << sError;
    EXPECT_EQ(args.sScript, "s.json");
}

class ScriptCli : public ScratchTest {
protected:
    void SetUp() override {
        // This override hides the base's SetUp, so it is called here, before any file is written.
        ScratchTest::SetUp();
        image = MakeTexture(41, 29, 9);
        WritePng(Path("picture.png"), image);
    }
    std::string Write(const json &doc, const char *pszName) {
        WriteFileBytes(Path(pszName), doc.dump());
        return Path(pszName);
    }
    TestImage image;
};

// Drops of the click's size and strength, and direct mode changes along the
// cycle, are what the command line's clicks and right clicks do: every
// output's bytes agree.
TEST_F(ScriptCli, ReplayEqualsTheSameClicksOnEveryOutput) {
    // The right clicks at 3, 8, 12 and 14 walk the cycle rain, storm, mover, off, rain, so each
    // mode event names the mode that click reaches. At tick 12 the mode change precedes the drop
    // in both lists. The drops at 40,28 and 0,0 hit opposite corners of the 41 x 29 picture.
    json events = {Mode(0, "rain"),  Drop(0, 10, 10), Mode(3, "storm"), Drop(5, 40, 28),
                   Mode(8, "mover"), Mode(12, "off"), Drop(12, 0, 0),   Mode(14, "rain")};
    std::string sScript = Write(Script(image, 20, events), "script.json");
    const std::vector<std::string> clicks = {"--picture",     Path("picture.png"),
                                             "--ticks",       "20",
                                             "--click",       "0:10,10",
                                             "--right-click", "3",
                                             "--click",       "5:40,28",
                                             "--right-click", "8",
                                             "--right-click", "12",
                                             "--click",       "12:0,0",
                                             "--right-click", "14"};
    for (const char *pszOut :
         {"last.png", "anim.gif", "anim.webp", "clip.mp4", "clip.webm", "frames/"}) {
        std::string sA = Path(std::string("a-") + pszOut), sB = Path(std::string("b-") + pszOut);
        ToolRun a = RunTool({"--script", sScript, "--out", sA});
        std::vector<std::string> args = clicks;
        args.insert(args.end(), {"--out", sB});
        ToolRun b = RunTool(args);
        ASSERT_EQ(a.nExitCode, 0) << a.sErr;
        ASSERT_EQ(b.nExitCode, 0) << b.sErr;
        if (sA.back() != '/') {
            EXPECT_EQ(ReadFileBytes(sA), ReadFileBytes(sB)) << pszOut;
            continue;
        }
        std::vector<std::string> names = ListDir(sA);
        // 20 ticks make 21 frames, as the state at tick 0 is written too.
        ASSERT_EQ(names.size(), 21u);
        EXPECT_EQ(names, ListDir(sB));
        for (const std::string &sName : names) {
            EXPECT_EQ(ReadFileBytes(sA + sName), ReadFileBytes(sB + sName)) << sName;
        }
    }
    // The generator state is the script's: rain from another state falls elsewhere.
    json doc = Script(image, 20, events);
    doc["surfaces"][0]["random"] = 12345;
    ASSERT_EQ(
        RunTool({"--script", Write(doc, "seeded.json"), "--out", Path("seeded.png")}).nExitCode, 0);
    // Compares with the loop's first output, made with random 1. Decoded cells are compared, so a
    // mere difference in the files' encoding would not pass.
    EXPECT_NE(ReadPng(Path("seeded.png")).rgb, ReadPng(Path("a-last.png")).rgb);
}

TEST_F(ScriptCli, PictureBesideTheScriptMustHoldItsCells) {
    std::string sScript =
        Write(Script(image, 4, json::array({Drop(1, 5, 5, 30, -900)})), "script.json");
    ToolRun same =
        RunTool({"--script", sScript, "--picture", Path("picture.png"), "--out", Path("a.png")});
    ASSERT_EQ(same.nExitCode, 0) << same.sErr;
    ASSERT_EQ(RunTool({"--script", sScript, "--out", Path("b.png")}).nExitCode, 0);
    EXPECT_EQ(ReadFileBytes(Path("a.png")), ReadFileBytes(Path("b.png")));

    TestImage other = image;
    // Byte 100 is the green of pixel 33 in the first row. The size stays the same, so only the
    // digest can tell the pictures apart.
    other.rgb[100] ^= 1;  // one byte of one cell
    WritePng(Path("other.png"), other);
    ToolRun run =
        RunTool({"--script", sScript, "--picture", Path("other.png"), "--out", Path("c.png")});
    EXPECT_EQ(run.nExitCode, 2);
    EXPECT_NE(run.sErr.find("is 41 x 29 with sha256 " + ModuleSha(other) +
                            "; the script's picture is 41 x 29 with sha256 " + ModuleSha(image)),
              std::string::npos)
        << run.sErr;
    EXPECT_FALSE(FileExists(Path("c.png")));
}

TEST_F(ScriptCli, NewerOrDamagedScriptExitsTwoWithOneLine) {
    // json::array() gives an empty list, where empty braces would give null.
    json newer = Script(image, 4, json::array());
    newer["version"] = 2;
    json damaged = Script(image, 4, json::array());
    // The array is explicit because some compilers take braces around a single json value as a
    // copy of it, not as a list of one.
    damaged["surfaces"][0]["events"] = json::array({Drop(9, 1, 1)});  // after tick 4
    const std::pair<std::string, const char *> cases[] = {
        {Write(newer, "newer.json"), "version 2; this pelluna-render reads version 1"},
        {Write(damaged, "damaged.json"), "event 1: tick is not a whole number from 0 to 4"},
        {Path("missing.json"), "cannot be read"}};
    for (const auto &[sScript, pszWhy] : cases) {
        ToolRun run = RunTool({"--script", sScript, "--out", Path("x.png")});
        EXPECT_EQ(run.nExitCode, 2) << sScript;
        // Exactly one newline in all of stderr: the message is a single line with nothing before
        // or after it.
        EXPECT_EQ(std::count(run.sErr.begin(), run.sErr.end(), '\n'), 1) << run.sErr;
        EXPECT_NE(run.sErr.find(sScript), std::string::npos) << run.sErr;
        EXPECT_NE(run.sErr.find(pszWhy), std::string::npos) << run.sErr;
        EXPECT_FALSE(FileExists(Path("x.png")));
    }
}

}  // namespace
