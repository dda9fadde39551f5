/*
 * Prints bit images through the renderer, then reads the written picture back and compares it dot
 * by dot. The parameterised test takes its expectation from SourceDot, which looks each dot up in
 * kPicture, while the plain tests cover narrow paper, short data and the page bound. Cut has to
 * come before Picture, as it ends the receipt and gets its file written.
 */
#include "tests/tools/virtual-printer/render/PaperFixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

namespace {

// 10 x 3 dots, two bytes a row:
//   #.#.#.#.##
//   .#.#.#.#..
//   ##......#.
const std::vector<uint8_t> kPicture = {0xAA, 0xC0, 0x55, 0x00, 0xC0, 0x80};
constexpr int kWidth = 10;
constexpr int kHeight = 3;

// Rows are padded to whole bytes and the highest bit is the leftmost dot: for x = 9, y = 0 the
// byte is kPicture[1] = 0xC0 and the mask 0x80 >> 1 = 0x40, so the dot is dark. Coordinates are
// not checked; callers must stay within kWidth and kHeight.
bool SourceDot(int x, int y) {
    return (kPicture[static_cast<size_t>(y) * 2 + x / 8] & (0x80 >> (x % 8))) != 0;
}

struct RasterCase {
    const char *name;
    int scaleX;
    int scaleY;
    vprinter::Align align;
    // First column of the picture on 576-dot paper: (576 - 20) / 2 = 278 for the centred double
    // width, 576 - 10 = 566 at the right.
    int left;
};

void PrintTo(const RasterCase &c, std::ostream *os) {
    *os << c.name;
}

class RasterTest : public PaperTest, public ::testing::WithParamInterface<RasterCase> {};

TEST_P(RasterTest, EveryDotAtItsPlaceAndSize) {
    const RasterCase &c = GetParam();
    renderer->PrintRaster(kWidth, kHeight, kPicture, c.scaleX, c.scaleY, c.align);
    renderer->Cut();
    const QImage picture = Picture(1);
    ASSERT_EQ(picture.height(), kHeight * c.scaleY);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int sx = (x - c.left) / c.scaleX;
            // The range check stands before SourceDot so that it is not asked for a column outside
            // the data; paper beside the picture must be white.
            const bool expected =
                x >= c.left && x < c.left + kWidth * c.scaleX && SourceDot(sx, y / c.scaleY);
            ASSERT_EQ(Dark(picture, x, y), expected) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paper, RasterTest,
    ::testing::Values(RasterCase{"Normal", 1, 1, vprinter::Align::Left, 0},
                      RasterCase{"DoubleWidth", 2, 1, vprinter::Align::Left, 0},
                      RasterCase{"DoubleHeight", 1, 2, vprinter::Align::Left, 0},
                      RasterCase{"DoubleBothCentred", 2, 2, vprinter::Align::Center, 278},
                      RasterCase{"NormalRight", 1, 1, vprinter::Align::Right, 566}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PaperTest, RasterWiderThanThePaperIsCutAtItsEdge) {
    renderer = MakeRenderer(384);
    // 400 dots, every dot black.
    const std::vector<uint8_t> rows(size_t{50} * 2, 0xFF);
    renderer->PrintRaster(400, 2, rows, 1, 1, vprinter::Align::Center);
    renderer->Cut();
    const QImage picture = Picture(1);
    EXPECT_EQ(picture.width(), 384);
    // The source is black throughout, so dark dots in the first and last columns show that no
    // margin is left.
    EXPECT_TRUE(Dark(picture, 0, 0));
    EXPECT_TRUE(Dark(picture, 383, 1));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("cut to the paper"), std::string::npos) << reports[0];
}

TEST_F(PaperTest, RasterWithShortDataPrintsOnlyWholeRows) {
    // Header says 3 rows; the data hold one and a half.
    const std::vector<uint8_t> rows(kPicture.begin(), kPicture.begin() + 3);
    renderer->PrintRaster(kWidth, kHeight, rows, 1, 1, vprinter::Align::Left);
    renderer->Cut();
    const QImage picture = Picture(1);
    // Three bytes make one full row of two and half of the next, which is dropped.
    EXPECT_EQ(picture.height(), 1);
    EXPECT_EQ(DotsOf(picture, 0, 0, kWidth, 1), "#.#.#.#.##\n");
    ASSERT_EQ(reports.size(), 1u);
}

TEST_F(PaperTest, TallRasterGoesOnAcrossThePageBound) {
    constexpr int kBound = 3000;
    renderer = MakeRenderer(vprinter::kDefaultPaperDots, kBound);
    // 8 dots wide, 2000 rows, each row's dots spell its number's low byte; doubled in
    // height it needs 4000 dots of paper.
    std::vector<uint8_t> rows(2000);
    for (size_t y = 0; y < rows.size(); ++y) {
        rows[y] = static_cast<uint8_t>(y);
    }
    renderer->PrintRaster(8, 2000, rows, 1, 2, vprinter::Align::Left);
    renderer->Cut();
    ASSERT_EQ(renderer->WrittenReceiptCount(), 2);
    const QImage first = Picture(1);
    const QImage second = Picture(2);
    ASSERT_EQ(first.height(), 3000);
    ASSERT_EQ(second.height(), 1000);
    for (int y = 0; y < 4000; ++y) {
        // y = 3000 belongs to row 1500, whose low byte is 220: it must open the second page, with
        // no row lost or repeated at the bound.
        const QImage &page = y < 3000 ? first : second;
        const int row = y / 2;
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(Dark(page, x, y % 3000), ((row & 0xFF) & (0x80 >> x)) != 0) << x << "," << y;
        }
    }
}

}  // namespace
