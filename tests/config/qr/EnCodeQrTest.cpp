/*
 * Runs the encoder shared library end to end: name a settings file, encode a text, then look at
 * the bitmap left beside that settings file. Some tests call the two exports through the fixture's
 * own handle, others go through EncoderLibrary, which finds the library by name. The settings path
 * must be given before encoding, because the library remembers it between calls. Pictures are
 * checked by decoding them and by their pixel width, failures by a null answer.
 */
#include "config/qr/core/EncoderLibrary.h"
#include "config/qr/core/QrEncoderLibrary.h"
#include "link/Settings.h"
#include "tests/config/qr/QrTestSupport.h"
#include "tests/support/BuildFiles.h"
#include "tests/support/TempFolder.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

// The library's two exports called directly, to see their raw answers.
class EnCodeQrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed ASSERT here skips the test body but TearDown still runs, hence its null check.
        // RTLD_NOW makes an unresolved function fail at this point, not at the first call.
        handle_ = dlopen(KORVEX_ENCODER_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        setConfigFile_ = reinterpret_cast<SetQrConFileFunction>(dlsym(handle_, kSetQrConFileName));
        encode_ = reinterpret_cast<EnQrTextFunction>(dlsym(handle_, kEnQrTextName));
        ASSERT_NE(setConfigFile_, nullptr);
        ASSERT_NE(encode_, nullptr);
    }
    void TearDown() override {
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }

    // ASSERT in a helper returns from the helper only, so a failed write is reported while the
    // calling test carries on.
    void writeSettings(const std::u16string &level, const std::u16string &scale) {
        ASSERT_TRUE(WriteIniTextTo(settingsPath_, u"QR", u"ECCLevel", level));
        ASSERT_TRUE(WriteIniTextTo(settingsPath_, u"QR", u"Scale", scale));
    }
    std::string bitmapPath() const { return folder_.file("TempQr.bmp"); }
    // Width of the square bitmap in pixels, from its header.
    uint32_t bitmapWidth() const {
        // BMP keeps the width little-endian from offset 18; the two low bytes cover widths up to
        // 65535. The casts stop sign extension of bytes from 0x80 up, such as the 0x84 of 132
        // pixels. If the bitmap is missing, the buffer stays zero and so does the width.
        std::ifstream in(bitmapPath(), std::ios::binary);
        std::vector<char> header(26);
        in.read(header.data(), 26);
        return static_cast<uint8_t>(header[18]) | static_cast<uint8_t>(header[19]) << 8;
    }

    // Must stay above settingsPath_, whose initialiser uses it, since members are initialised in
    // declaration order.
    TempFolder folder_;
    std::string settingsPath_ = folder_.file("Printer.ini");
    void *handle_ = nullptr;
    SetQrConFileFunction setConfigFile_ = nullptr;
    EnQrTextFunction encode_ = nullptr;
};

struct LevelCase {
    const char *name;
    std::u16string level;
    std::u16string scale;
    std::string text;
    int modules;  // symbol width libqrencode picks for this text and level
};

class EnCodeQrDecodeTest : public EnCodeQrTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(EnCodeQrDecodeTest, BitmapDecodesToTheText) {
    const LevelCase &c = GetParam();
    writeSettings(c.level, c.scale);
    setConfigFile_(settingsPath_.c_str());
    EXPECT_TRUE(EncoderSucceeded(encode_(c.text.c_str(), "")));
    const bool onePixel = c.scale == u"1";
    EXPECT_EQ(onePixel ? DecodeEnlargedWithZbar(bitmapPath()) : DecodeWithZbar(bitmapPath()),
              c.text);
    // The 8 is the quiet zone, four modules on each side: 21 modules at scale 4 give (21 + 8) x 4
    // = 116 pixels. The scale is narrowed character by character for stoi, so it must be plain
    // digits.
    EXPECT_EQ(bitmapWidth(),
              static_cast<uint32_t>((c.modules + 8) *
                                    std::stoi(std::string(c.scale.begin(), c.scale.end()))));
}

// Seventeen bytes fill version 1 at level L; the stronger levels need larger symbols,
// which shows that the level was read from the file.
const std::string kSeventeen = "KORVEX-QR-TEST-17";

// The texts sit near capacity limits, so a wrong level or encoding changes the width. AnsiBytes is
// 14 bytes, which just fits version 1 at 15%; as UTF-8 it would be 16 and need 25 modules.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnCodeQrDecodeTest,
    ::testing::Values(LevelCase{"Level7", u"7%", u"4", kSeventeen, 21},
                      LevelCase{"Level15", u"15%", u"4", kSeventeen, 25},
                      LevelCase{"Level25", u"25%", u"4", kSeventeen, 25},
                      LevelCase{"Level30", u"30%", u"4", kSeventeen, 29},
                      // Windows-1252 bytes go into the symbol as they are.
                      LevelCase{"AnsiBytes", u"15%", u"4", "Impress\xE3o n\xBA 1", 21},
                      LevelCase{"Scale1", u"15%", u"1", "http://www.korvex.com.br", 25},
                      LevelCase{"Scale16", u"30%", u"16", "http://www.korvex.com.br", 29}),
    [](const auto &info) { return info.param.name; });

TEST_F(EnCodeQrTest, AnswersAStatusTextOnSuccess) {
    // The test only names a settings file and writes none, so an absent file alone is no reason to
    // fail.
    setConfigFile_(settingsPath_.c_str());
    const char *answer = encode_("AB", "");
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(EncoderSucceeded(answer));
}

// The window's way: by name, found in the program's own folder.
TEST_F(EnCodeQrTest, LoadsByNameFromTheProgramFolder) {
    ProgramFolderFor build(kBuildProgramFolder);
    EncoderLibrary library(kEncoderLibraryName);
    ASSERT_TRUE(library.complete());
    library.setConfigFile(settingsPath_);
    EXPECT_TRUE(library.encode("AB"));
    library.unload();
    EXPECT_FALSE(library.complete());
    EXPECT_EQ(DecodeWithZbar(bitmapPath()), "AB");
}

// An installed copy: the program in <prefix>/bin, the library in <prefix>/lib/korvex.
TEST_F(EnCodeQrTest, LoadsByNameFromTheInstalledLayout) {
    const std::filesystem::path prefix = folder_.file("usr");
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "lib/korvex");
    std::filesystem::copy_file(KORVEX_ENCODER_PATH, prefix / "lib/korvex" / kEncoderLibraryName);
    ProgramFolderFor installed((prefix / "bin").string());
    EXPECT_FALSE(EncoderLibrary("libNoSuchEncoder.so").complete());
    EncoderLibrary library(kEncoderLibraryName);
    ASSERT_TRUE(library.complete());
    library.setConfigFile(settingsPath_);
    EXPECT_TRUE(library.encode("CD"));
    library.unload();
    EXPECT_EQ(DecodeWithZbar(bitmapPath()), "CD");
}

// The window lets the library go after each preview; nothing in it (a unique symbol of
// the standard library, say) may keep it loaded.
TEST_F(EnCodeQrTest, IsGoneOnceItIsLetGo) {
    setConfigFile_(settingsPath_.c_str());
    ASSERT_TRUE(EncoderSucceeded(encode_("AB", "")));
    // The fixture's own reference has to go first, or the library would stay loaded through it;
    // clearing handle_ keeps TearDown from closing it again.
    ASSERT_EQ(dlclose(handle_), 0);
    handle_ = nullptr;
    // RTLD_NOLOAD loads nothing: it answers null unless the library is still in memory.
    EXPECT_EQ(dlopen(KORVEX_ENCODER_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);

    ProgramFolderFor build(kBuildProgramFolder);
    EncoderLibrary library(kEncoderLibraryName);
    ASSERT_TRUE(library.complete());
    library.setConfigFile(settingsPath_);
    EXPECT_TRUE(library.encode("CD"));
    library.unload();
    EXPECT_EQ(dlopen(KORVEX_ENCODER_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(EnCodeQrTest, MissingKeysGiveLevel25AndScale2) {
    setConfigFile_(settingsPath_.c_str());
    EXPECT_TRUE(EncoderSucceeded(encode_(kSeventeen.c_str(), "")));
    EXPECT_EQ(bitmapWidth(), (25u + 8) * 2);
    EXPECT_EQ(DecodeWithZbar(bitmapPath()), kSeventeen);
}

TEST_F(EnCodeQrTest, LongestTextForVersion40Fits) {
    writeSettings(u"7%", u"1");
    setConfigFile_(settingsPath_.c_str());
    // 2953 bytes is the byte-mode limit of version 40 at 7%, a symbol 177 modules wide; the next
    // test adds one byte.
    const std::string longest(2953, 'k');
    EXPECT_TRUE(EncoderSucceeded(encode_(longest.c_str(), "")));
    EXPECT_EQ(bitmapWidth(), 177u + 8);
}

TEST_F(EnCodeQrTest, TextTooLongForAnyVersionFails) {
    writeSettings(u"7%", u"1");
    setConfigFile_(settingsPath_.c_str());
    const std::string tooLong(2954, 'k');
    EXPECT_EQ(encode_(tooLong.c_str(), ""), nullptr);
    EXPECT_FALSE(std::filesystem::exists(bitmapPath()));
}

TEST_F(EnCodeQrTest, UnwritableFolderFails) {
    const std::string missing = folder_.file("missing/Printer.ini");
    setConfigFile_(missing.c_str());
    EXPECT_EQ(encode_("AB", ""), nullptr);
}

// Needs a freshly loaded library: a path left by an earlier test in the same process would still
// be remembered, so TearDown's dlclose must really unload it.
TEST_F(EnCodeQrTest, WithoutASettingsFileItFails) {
    EXPECT_EQ(encode_("AB", ""), nullptr);
}

// The window doubles the backslashes of the path; the library reads and writes the
// folder the path really names.
TEST_F(EnCodeQrTest, DoubledBackslashesNameTheSameFolder) {
    // One real backslash, an ordinary file-name character on Linux; the library is handed two and
    // must fold them back into one.
    const std::string folder = folder_.file("back\\slash");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string settings = folder + "/Printer.ini";
    ASSERT_TRUE(WriteIniTextTo(settings, u"QR", u"Scale", u"3"));
    setConfigFile_(DoubleBackslashes(settings).c_str());
    EXPECT_TRUE(EncoderSucceeded(encode_("AB", "")));
    EXPECT_EQ(DecodeWithZbar(folder + "/TempQr.bmp"), "AB");
}

}  // namespace
