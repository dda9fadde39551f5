// The program's own PNG decoding against Qt's: the same pixels for every form, the same
// answer for every damaged file.
#include "imaging/core/PictureDecoding.h"
#include "imaging/reader/PngDecoder.h"
#include "imaging/reader/QtPictureReader.h"
#include "tests/imaging/PngFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace {

// Every channel of every pixel, alpha too.
std::string PixelBytes(const DecodedPicture &picture) {
    return std::string(reinterpret_cast<const char *>(picture.pixels.data()),
                       picture.pixels.size() * sizeof(Rgb));
}

const PictureReader &QtAlone() {
    static const PictureReader reader{QtPictureReader().headerSize, DecodeWithQt};
    return reader;
}

// The door with the program's readers gives what it gave with Qt's alone. Qt decodes a
// picture with a transparent colour (tRNS) in both, and its last pixel of a 16-bit one
// differs from one decoding to the next: those pixels are left uncompared.
void ExpectQtsAnswer(const std::string &file, bool comparePixels = true) {
    const DecodeResult ours =
        DecodePictureBytes(file, AcceptedPictures::AnyFormat, QtPictureReader());
    const DecodeResult qt = DecodePictureBytes(file, AcceptedPictures::AnyFormat, QtAlone());
    EXPECT_EQ(ours.problem, qt.problem);
    EXPECT_EQ(ours.size, qt.size);
    if (comparePixels) {
        EXPECT_EQ(PixelBytes(ours.picture), PixelBytes(qt.picture));
    }
}

// The program's decoder takes FILE and gives Qt's pixels for it, alpha too.
void ExpectQtsPixels(const std::string &file) {
    const std::optional<DecodedPicture> ours = DecodeWellFormedPng(file);
    const std::optional<DecodedPicture> qt = DecodeWithQt(file);
    ASSERT_TRUE(ours && qt);
    EXPECT_EQ(PixelBytes(*ours), PixelBytes(*qt));
}

TEST(PngDecoding, EveryFormDecodesAsQtDecodesIt) {
    struct Form {
        uint8_t colour;
        uint8_t depth;
        std::string transparency;
    };
    const Form forms[] = {{0, 1, ""},
                          {0, 2, ""},
                          {0, 4, ""},
                          {0, 8, ""},
                          {0, 16, ""},
                          {2, 8, ""},
                          {2, 16, ""},
                          {3, 1, ""},
                          {3, 2, ""},
                          {3, 4, ""},
                          {3, 8, ""},
                          {4, 8, ""},
                          {4, 16, ""},
                          {6, 8, ""},
                          {6, 16, ""},
                          // Transparent palette entries, fewer than the palette has.
                          {3, 1, "\x40"},
                          {3, 4, std::string("\0\x80\xFF\x10", 4)},
                          {3, 8, std::string(150, '\x33')},
                          // A transparent grey or colour: Qt's own.
                          {0, 1, std::string("\0\1", 2)},
                          {0, 4, std::string("\0\5", 2)},
                          {0, 8, std::string("\0\x07", 2)},
                          {0, 16, std::string("\x12\x34", 2)},
                          {2, 8, std::string("\0\x07\0\x08\0\x09", 6)},
                          {2, 16, std::string("\x12\x34\x56\x78\x9A\xBC", 6)}};
    const std::tuple<uint32_t, uint32_t> sizes[] = {{1, 1}, {3, 2}, {37, 23}};
    for (const Form &form : forms) {
        for (const auto &[width, height] : sizes) {
            for (const bool interlaced : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "colour " << int(form.colour) << ", " << int(form.depth)
                             << " bits, transparency " << form.transparency.size() << ", " << width
                             << " x " << height << (interlaced ? ", interlaced" : ""));
                PngForm png = PngOfForm(form.colour, form.depth, width, height, interlaced);
                png.transparency = form.transparency;
                png.ancillary = {{"gAMA", std::string("\0\0\xB1\x8F", 4)},
                                 {"tEXt", std::string("Comment\0a picture", 17)}};
                const std::string file = PngFile(png);
                const std::optional<DecodedPicture> qt = DecodeWithQt(file);
                ASSERT_TRUE(qt);
                const std::optional<DecodedPicture> ours = DecodeWellFormedPng(file);
                const bool transparentColour = form.colour != 3 && !form.transparency.empty();
                ASSERT_EQ(ours.has_value(), !transparentColour);
                if (ours) {
                    EXPECT_EQ(PixelBytes(*ours), PixelBytes(*qt));
                }
                ExpectQtsAnswer(file, !transparentColour);
            }
        }
    }
}

TEST(PngDecoding, EverySixteenBitValueIsRoundedAsQtRoundsIt) {
    PngForm png = PngOfForm(6, 16, 256, 256);
    for (size_t i = 0; i < png.samples.size(); i += 4) {
        const auto value = uint16_t(i / 4);
        png.samples[i] = value;
        png.samples[i + 1] = uint16_t(~value);
        png.samples[i + 2] = uint16_t(value * 7);
        png.samples[i + 3] = uint16_t(value * 13);
    }
    ExpectQtsPixels(PngFile(png));
}

// Chunks that Qt reads but that leave the pixels alone, well formed or not, do not keep
// a file from the program's own decoding.
TEST(PngDecoding, AncillaryChunksLeaveThePictureAlone) {
    const std::vector<std::pair<std::string, std::string>> chunks[] = {
        {{"gAMA", std::string("\0\0\xB1", 3)}},
        {{"gAMA", std::string("\0\0\0\1", 4)}, {"sRGB", std::string(1, '\0')}},
        {{"iCCP", std::string("icc\0\0garbage", 12)}},
        {{"cHRM", std::string(32, '\x11')}, {"pHYs", std::string(9, '\x01')}},
        {{"sBIT", "\3\3\3"}, {"bKGD", std::string(6, '\0')}},
        {{"zTXt", std::string("Comment\0\0not deflate", 20)}}};
    for (const auto &ancillary : chunks) {
        SCOPED_TRACE(ancillary.front().first);
        PngForm png = PngOfForm(2, 8, 9, 7);
        png.ancillary = ancillary;
        ExpectQtsPixels(PngFile(png));
    }
}

TEST(PngDecoding, DamagedFilesGetQtsAnswer) {
    for (const DamagedPng &damaged : DamagedPngFiles()) {
        SCOPED_TRACE(damaged.name);
        ExpectQtsAnswer(damaged.file);
        if (damaged.damaged) {
            EXPECT_EQ(
                DecodePictureBytes(damaged.file, AcceptedPictures::AnyFormat, QtPictureReader())
                    .problem,
                PictureProblem::Damaged);
        }
    }
}

}  // namespace
