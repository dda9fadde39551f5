#include "imaging/reader/PngDecoder.h"
#include "tests/imaging/BmpFixtures.h"
#include "tests/imaging/PictureTestData.h"
#include "tests/imaging/PngFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace {

bool SamePixels(const DecodedPicture &a, const DecodedPicture &b) {
    return a.width == b.width && a.height == b.height &&
           std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(Rgb)) == 0;
}

// The picture PNG decodes to, which it decodes to interlaced as well.
std::optional<DecodedPicture> DecodedInterlacedAlike(PngForm png) {
    std::optional<DecodedPicture> plain = DecodeWellFormedPng(PngFile(png));
    png.interlaced = true;
    const std::optional<DecodedPicture> interlaced = DecodeWellFormedPng(PngFile(png));
    EXPECT_TRUE(plain);
    EXPECT_TRUE(interlaced);
    if (plain && interlaced) {
        EXPECT_TRUE(SamePixels(*plain, *interlaced));
    }
    return plain;
}

std::tuple<int, int, int, int> Channels(const Rgb &pixel) {
    return {pixel.r, pixel.g, pixel.b, pixel.a};
}

// Every form this decoder takes, in sizes where the interlaced passes are empty, cut
// short or whole: the same samples give the same picture interlaced or not, in one IDAT
// chunk or many.
TEST(PngDecoder, InterlacedOrInPiecesTheSamplesGiveTheSamePicture) {
    const std::tuple<uint8_t, uint8_t> forms[] = {{0, 1}, {0, 2},  {0, 4},  {0, 8}, {0, 16},
                                                  {2, 8}, {2, 16}, {3, 1},  {3, 2}, {3, 4},
                                                  {3, 8}, {4, 8},  {4, 16}, {6, 8}, {6, 16}};
    const std::tuple<uint32_t, uint32_t> sizes[] = {{1, 1}, {3, 2}, {9, 7}, {37, 23}};
    for (const auto &[colour, depth] : forms) {
        for (const auto &[width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << "colour " << int(colour) << ", " << int(depth)
                                            << " bits, " << width << " x " << height);
            PngForm png = PngOfForm(colour, depth, width, height);
            const std::optional<DecodedPicture> plain = DecodedInterlacedAlike(png);
            ASSERT_TRUE(plain);
            png.pieces = 4;
            const std::optional<DecodedPicture> pieces = DecodeWellFormedPng(PngFile(png));
            ASSERT_TRUE(pieces);
            EXPECT_TRUE(SamePixels(*plain, *pieces));
        }
    }
}

// Rows wider than the ring of inflated rows holds many of, and pictures of thousands of
// rows, go round the ring many times.
TEST(PngDecoder, LargePicturesGoRoundTheRowRing) {
    const std::tuple<uint8_t, uint8_t, uint32_t, uint32_t> cases[] = {
        {6, 16, 4000, 100}, {0, 1, 3, 5000}, {2, 8, 700, 900}};
    for (const auto &[colour, depth, width, height] : cases) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        PngForm png = PngOfForm(colour, depth, width, height);
        png.pieces = 7;
        EXPECT_TRUE(DecodedInterlacedAlike(png));
    }
}

// The pixels as the image library gives them: 16-bit samples rounded to nearest, narrow
// grey spread over 0 to 255, grey in all three channels, palette entries with the alpha
// of the transparency chunk (opaque past its end).
TEST(PngDecoder, SamplesBecomeTheImageLibrarysPixels) {
    PngForm colour16 = PngOfForm(6, 16, 4, 1);
    colour16.samples = {0x0000, 0x0080, 0x0081, 0xFFFF, 0x7F7F, 0x8080, 0x807F, 0x7FFF,
                        0xFFFF, 0xFF7E, 0xFF80, 0x0101, 0x1234, 0xABCD, 0xFEFF, 0x00FF};
    const std::optional<DecodedPicture> wide = DecodeWellFormedPng(PngFile(colour16));
    ASSERT_TRUE(wide);
    EXPECT_EQ(Channels(wide->At(0, 0)), std::make_tuple(0, 0, 1, 255));
    EXPECT_EQ(Channels(wide->At(1, 0)), std::make_tuple(127, 128, 128, 127));
    EXPECT_EQ(Channels(wide->At(2, 0)), std::make_tuple(255, 254, 255, 1));
    EXPECT_EQ(Channels(wide->At(3, 0)), std::make_tuple(18, 171, 254, 1));

    PngForm grey2 = PngOfForm(0, 2, 4, 1);
    grey2.samples = {0, 1, 2, 3};
    const std::optional<DecodedPicture> grey = DecodeWellFormedPng(PngFile(grey2));
    ASSERT_TRUE(grey);
    EXPECT_EQ(Channels(grey->At(1, 0)), std::make_tuple(85, 85, 85, 255));
    EXPECT_EQ(Channels(grey->At(3, 0)), std::make_tuple(255, 255, 255, 255));

    PngForm palette = PngOfForm(3, 2, 3, 1);
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    palette.transparency = std::string("\x00\x80", 2);
    palette.samples = {0, 1, 2};
    const std::optional<DecodedPicture> indexed = DecodeWellFormedPng(PngFile(palette));
    ASSERT_TRUE(indexed);
    EXPECT_EQ(Channels(indexed->At(0, 0)), std::make_tuple(10, 20, 30, 0));
    EXPECT_EQ(Channels(indexed->At(1, 0)), std::make_tuple(40, 50, 60, 128));
    EXPECT_EQ(Channels(indexed->At(2, 0)), std::make_tuple(70, 80, 90, 255));
}

// A stream naming a window smaller than 32 KiB is taken when the picture fits in it.
TEST(PngDecoder, SmallWindowsAreTakenWhereTheyHoldThePicture) {
    const PngForm png = PngOfForm(2, 8, 5, 3);
    const std::optional<DecodedPicture> small =
        DecodeWellFormedPng(PngFileAround(png, ZlibNamingWindow(PngImageData(png), 0)));
    const std::optional<DecodedPicture> usual = DecodeWellFormedPng(PngFile(png));
    ASSERT_TRUE(small && usual);
    EXPECT_TRUE(SamePixels(*small, *usual));
}

// Damaged and doubtful files, other formats and a transparent colour in a grey or colour
// picture are left to the image library.
TEST(PngDecoder, LeavesEveryOtherFileToTheImageLibrary) {
    for (const DamagedPng &damaged : DamagedPngFiles()) {
        EXPECT_FALSE(DecodeWellFormedPng(damaged.file)) << damaged.name;
    }
    EXPECT_FALSE(DecodeWellFormedPng(OneBitBmp(Pattern(8, 8))));
    EXPECT_FALSE(DecodeWellFormedPng(""));
    for (const auto &[colour, transparency] :
         {std::pair<uint8_t, std::string>{0, std::string("\0\x07", 2)},
          {2, std::string("\0\x07\0\x08\0\x09", 6)}}) {
        PngForm png = PngOfForm(colour, 8, 5, 3);
        ASSERT_TRUE(DecodeWellFormedPng(PngFile(png)));
        png.transparency = transparency;
        EXPECT_FALSE(DecodeWellFormedPng(PngFile(png))) << int(colour);
    }
}

}  // namespace
