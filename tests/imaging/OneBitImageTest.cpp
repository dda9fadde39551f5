/*
 * Checks how pictures are reduced to one-bit dots in two layouts: rows of bytes from the top, and
 * columns of eight-dot bands. Small cases pin the threshold of the dark rule, the bit order and
 * the byte index by hand-worked bytes. The larger cases then take the dark rule as the reference:
 * they pack a generated picture with a named kernel, read each dot back through two small lookup
 * helpers and count disagreements. Kernels that the processor does not run are skipped.
 */
#include "imaging/core/OneBitImage.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

namespace {

constexpr Rgb kBlack{0, 0, 0};

// The pixels have to be painted because a new picture counts as blank: the one-dot tests below set
// single pixels and expect zero bits everywhere else.
DecodedPicture AllDark(uint32_t width, uint32_t height) {
    DecodedPicture picture(width, height);
    for (auto &pixel : picture.pixels) {
        pixel = kBlack;
    }
    return picture;
}

struct DarkCase {
    std::string name;
    Rgb colour;
    bool dark;
};

class DarkRuleTest : public ::testing::TestWithParam<DarkCase> {};

TEST_P(DarkRuleTest, ComparesThePackedColourNumber) {
    const auto &c = GetParam();
    EXPECT_EQ(IsDarkPixel(c.colour.r, c.colour.g, c.colour.b), c.dark);
}

// The cases fit one number with blue on top, then green, then red, dark while it is below
// 0x7A1200. Grey121 gives 0x797979 and is dark, Grey122 gives 0x7A7A7A and is blank. With blue at
// 0x7A green decides: 0x7A11FF is still dark, 0x7A1200 is not. Red alone can never reach the
// threshold, so pure red prints.
INSTANTIATE_TEST_SUITE_P(
    Colours, DarkRuleTest,
    ::testing::Values(DarkCase{"Black", {0, 0, 0}, true}, DarkCase{"Red", {255, 0, 0}, true},
                      DarkCase{"Green", {0, 255, 0}, true}, DarkCase{"Yellow", {255, 255, 0}, true},
                      DarkCase{"White", {255, 255, 255}, false},
                      DarkCase{"Blue", {0, 0, 255}, false}, DarkCase{"Cyan", {0, 255, 255}, false},
                      DarkCase{"Magenta", {255, 0, 255}, false},
                      DarkCase{"Grey121", {121, 121, 121}, true},
                      DarkCase{"Grey122", {122, 122, 122}, false},
                      DarkCase{"Blue122Green17", {255, 17, 122}, true},
                      DarkCase{"Blue122Green18", {0, 18, 122}, false},
                      // 7A1200 itself is the first blank value.
                      DarkCase{"JustBelowThreshold", {0xFF, 0x11, 0x7A}, true},
                      DarkCase{"AtThreshold", {0x00, 0x12, 0x7A}, false}),
    [](const auto &info) { return info.param.name; });

TEST(PackRowRaster, OnePixelWideUsesOnlyBitSevenOfOneBytePerRow) {
    DecodedPicture picture(1, 3);
    picture.Set(0, 0, kBlack);
    picture.Set(0, 2, kBlack);
    OneBitImage image = PackRowRaster(picture);
    // A width of 1 still takes a whole byte per row, so the three rows give three bytes, and the
    // blank middle row keeps its zero byte.
    EXPECT_EQ(image.BytesPerRow(), 1u);
    EXPECT_EQ(image.data, (std::vector<uint8_t>{0x80, 0x00, 0x80}));
}

TEST(PackColumnBands, OnePixelWideGivesEightColumnsOfWhichSevenAreZero) {
    DecodedPicture picture(1, 3);
    picture.Set(0, 0, kBlack);
    picture.Set(0, 2, kBlack);
    OneBitImage image = PackColumnBands(picture);
    EXPECT_EQ(image.Columns(), 8u);
    EXPECT_EQ(image.Bands(), 1u);
    // Rows 0 and 2 of column 0 become bits 7 and 5, 0x80 + 0x20 = 0xA0. The other seven bytes are
    // the columns added to round the width up to eight.
    EXPECT_EQ(image.data, (std::vector<uint8_t>{0xA0, 0, 0, 0, 0, 0, 0, 0}));
}

// A 9 x 9 picture, fully dark: the ninth column and row spill into a second byte and
// band whose other bits stay clear.
TEST(PackRowRaster, NineByNineGivesTwoBytesByNineRows) {
    const DecodedPicture picture = AllDark(9, 9);
    OneBitImage image = PackRowRaster(picture);
    // The size is asserted, not just expected, because the loop indexes up to byte 17: 9 dots
    // round up to 2 bytes, times 9 rows.
    ASSERT_EQ(image.data.size(), 18u);
    for (size_t row = 0; row < 9; ++row) {
        EXPECT_EQ(image.data[row * 2], 0xFF) << row;
        EXPECT_EQ(image.data[row * 2 + 1], 0x80) << row;
    }
}

TEST(PackColumnBands, NineByNineGivesSixteenColumnsOfTwoBands) {
    const DecodedPicture picture = AllDark(9, 9);
    OneBitImage image = PackColumnBands(picture);
    // Both directions round up to eight here: 9 columns become 16 and 9 rows become 2 bands, so 16
    // * 2 = 32 bytes. Rows in the other layout are not rounded, which is why that one has 18.
    ASSERT_EQ(image.data.size(), 32u);
    for (size_t column = 0; column < 16; ++column) {
        const bool inPicture = column < 9;
        EXPECT_EQ(image.data[column * 2], inPicture ? 0xFF : 0x00) << column;
        EXPECT_EQ(image.data[column * 2 + 1], inPicture ? 0x80 : 0x00) << column;
    }
}

// Bit order within a byte and the byte index x * bands + b, with single dots.
TEST(PackColumnBands, PlacesADotByColumnThenBand) {
    DecodedPicture picture(3, 12);
    picture.Set(2, 9, kBlack);  // column 2, band 1, bit 1
    OneBitImage image = PackColumnBands(picture);
    ASSERT_EQ(image.data.size(), 16u);
    std::vector<uint8_t> expected(16, 0);
    // Row 9 lies in band 9 / 8 = 1 at bit 9 % 8 = 1 from the top, so the mask is 0x80 >> 1 = 0x40,
    // in byte 2 * 2 + 1 = 5.
    expected[2 * 2 + 1] = 0x40;
    EXPECT_EQ(image.data, expected);
}

TEST(PackRowRaster, PlacesADotByRowThenByte) {
    DecodedPicture picture(20, 2);
    picture.Set(10, 1, kBlack);  // row 1, byte 1, bit 2
    OneBitImage image = PackRowRaster(picture);
    std::vector<uint8_t> expected(6, 0);
    // A row of 20 dots takes 3 bytes. Dot 10 is in byte 1 of its row with mask 0x80 >> 2 = 0x20,
    // so row 1 puts it in byte 4 of 6.
    expected[1 * 3 + 1] = 0x20;
    EXPECT_EQ(image.data, expected);
}

TEST(Pack, EmptyPicturePacksToNothingInEitherLayout) {
    DecodedPicture empty;
    EXPECT_TRUE(PackRowRaster(empty).data.empty());
    OneBitImage bands = PackColumnBands(empty);
    EXPECT_TRUE(bands.data.empty());
    EXPECT_EQ(bands.Columns(), 0u);
    EXPECT_EQ(bands.Bands(), 0u);
}

// The dots as the dark rule gives them, one pixel at a time.
bool RowRasterDot(const OneBitImage &image, uint32_t x, uint32_t y) {
    // The leftmost dot of a byte is its highest bit. The caller must keep x below BytesPerRow() *
    // 8 and y below the height, as the index is not checked.
    return image.data[y * image.BytesPerRow() + x / 8] & (0x80 >> (x % 8));
}
bool ColumnBandDot(const OneBitImage &image, uint32_t x, uint32_t y) {
    // The same lookup with the axes swapped: the bytes of one column lie together, top band first,
    // and the top row of a band is the highest bit.
    return image.data[x * image.Bands() + y / 8] & (0x80 >> (y % 8));
}
bool Dark(const Rgb &c) {
    return IsDarkPixel(c.r, c.g, c.b);
}

const auto kKernels = ::testing::Values(PackingKernel::Baseline, PackingKernel::Avx2);

std::string KernelName(PackingKernel kernel) {
    return kernel == PackingKernel::Avx2 ? "Avx2" : "Baseline";
}

// Every kernel is held to the dark rule, each where the processor runs it.
std::string NotRunHere(PackingKernel kernel) {
    return "this processor does not run the " + KernelName(kernel) + " kernel";
}

class PackColoursTest : public ::testing::TestWithParam<PackingKernel> {};

// All 16,777,216 colours, one a pixel: each dot of both layouts is the dark rule's answer
// for its pixel.
TEST_P(PackColoursTest, EveryColourFollowsTheDarkRule) {
    // Skipping keeps a processor without the faster kernel from failing the suite, and the message
    // shows that this kernel went untested.
    if (!PackingKernelRuns(GetParam())) {
        GTEST_SKIP() << NotRunHere(GetParam());
    }
    DecodedPicture picture(4096, 4096);
    for (uint32_t i = 0; i < picture.pixels.size(); ++i) {
        // The index is itself the packed number of the dark rule, red lowest and blue highest, and
        // 4096 * 4096 is exactly 2^24, so no colour repeats. Index 0x7A1200, at x 512 and y 1953,
        // is the first blank pixel.
        picture.pixels[i] = Rgb{uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16)};
    }
    const OneBitImage rows = PackRowRaster(picture, GetParam());
    const OneBitImage bands = PackColumnBands(picture, GetParam());
    size_t wrongRows = 0;
    size_t wrongBands = 0;
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const bool dark = Dark(picture.At(x, y));
            // Disagreements are added up as 0 or 1 instead of being expected one by one, so a
            // broken kernel gives one failure with a count and not millions of messages.
            wrongRows += RowRasterDot(rows, x, y) != dark;
            wrongBands += ColumnBandDot(bands, x, y) != dark;
        }
    }
    EXPECT_EQ(wrongRows, 0u);
    EXPECT_EQ(wrongBands, 0u);
}

INSTANTIATE_TEST_SUITE_P(Kernels, PackColoursTest, kKernels,
                         [](const auto &info) { return KernelName(info.param); });

// Sizes around every edge the packing works in: a byte of eight pixels, a band of eight
// rows, eight bands at a time, 2048 columns at a time. Colours near the threshold; every
// dot, and every bit past the picture (which must stay clear), against the pixels.
class PackSizeTest
    : public ::testing::TestWithParam<std::tuple<PackingKernel, std::pair<uint32_t, uint32_t>>> {};

TEST_P(PackSizeTest, EveryDotIsItsPixelsAndTheRestIsClear) {
    const auto &[kernel, size] = GetParam();
    if (!PackingKernelRuns(kernel)) {
        GTEST_SKIP() << NotRunHere(kernel);
    }
    const auto [width, height] = size;
    DecodedPicture picture(width, height);
    // The seed comes from the size alone, so a failing size fails again with the same pixels.
    uint32_t seed = width * 7919 + height;
    for (Rgb &pixel : picture.pixels) {
        // The product is meant to wrap at 32 bits, which is well defined for unsigned numbers.
        seed = seed * 1103515245 + 12345;
        const uint8_t blue = uint8_t(121 + (seed >> 16) % 3);  // 121, 122 or 123
        // Green runs from 10 to 25, across the 17 to 18 step that decides when blue is 122. Blue
        // 121 is dark and 123 blank whatever the rest, so all three byte comparisons matter.
        pixel = Rgb{uint8_t(seed >> 8), uint8_t(10 + (seed >> 24) % 16), blue};
    }
    const OneBitImage rows = PackRowRaster(picture, kernel);
    const OneBitImage bands = PackColumnBands(picture, kernel);
    // Both sizes are asserted first because the loops below read by computed index up to the last
    // byte of each layout.
    ASSERT_EQ(rows.data.size(), rows.BytesPerRow() * height);
    ASSERT_EQ(bands.data.size(), bands.Columns() * bands.Bands());
    size_t wrong = 0;
    // The loops cover the padded area, not the picture: a 7 x 9 picture is checked over 8 columns
    // and 16 rows.
    for (uint32_t y = 0; y < bands.Bands() * 8; ++y) {
        for (uint32_t x = 0; x < bands.Columns(); ++x) {
            const bool inside = x < width && y < height;
            // The test for inside comes first so that At is not called for a padding position;
            // such a position is expected to be clear.
            const bool dark = inside && Dark(picture.At(x, y));
            wrong += ColumnBandDot(bands, x, y) != dark;
            // The row layout has padding bits at the right but no rows below the picture, so
            // reading it further down would run past its data.
            if (y < height) {
                wrong += RowRasterDot(rows, x, y) != dark;
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// Combine pairs each of the two kernels with each of the twelve sizes. The sizes sit on an edge or
// just beside it, such as 2047, 2048 and 2049 columns, or 63, 64 and 65 rows.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PackSizeTest,
    ::testing::Combine(kKernels, ::testing::Values(std::pair(1u, 1u), std::pair(7u, 9u),
                                                   std::pair(8u, 8u), std::pair(9u, 7u),
                                                   std::pair(17u, 63u), std::pair(24u, 64u),
                                                   std::pair(31u, 65u), std::pair(3u, 200u),
                                                   std::pair(2047u, 9u), std::pair(2048u, 16u),
                                                   std::pair(2049u, 65u), std::pair(4100u, 3u))));

// Without a kernel named, the fastest the processor runs.
TEST(PackingKernel, TheFastestIsOneThisProcessorRuns) {
    EXPECT_TRUE(PackingKernelRuns(FastestPackingKernel()));
    // Comparing the two answers holds on every processor: where the Avx2 kernel runs it must be
    // the one chosen, and where it does not it must not be.
    EXPECT_EQ(FastestPackingKernel() == PackingKernel::Avx2,
              PackingKernelRuns(PackingKernel::Avx2));
}

TEST(PreviewSizeFigure, CountsOneBandMoreForAWholeNumberOfBands) {
    // The expected numbers fit width * (height / 8 + 1): 16 rows give 200 * 3 although two bands
    // would hold them, and 15 rows give 200 * 2.
    EXPECT_EQ(PreviewSizeFigure(200, 16), 600u);
    EXPECT_EQ(PreviewSizeFigure(200, 15), 400u);
    EXPECT_EQ(PreviewSizeFigure(0, 0), 0u);
}

}  // namespace
