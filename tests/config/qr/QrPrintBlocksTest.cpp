/*
 * Checks the byte blocks that print a QR code, written as hex text and turned into bytes by
 * HexBytes. The table cases run text, module size, error correction level and cut flag through
 * QrPrintBlocks and compare the four blocks in order. The later tests call QrStoreDataBlock and
 * QrModuleSizeBlock directly to reach the limits of their input. A refused input shows as an empty
 * optional, and QrPrintBlocks must pass that refusal on.
 */
#include "config/qr/core/QrPrintBlocks.h"

#include "tests/config/qr/QrTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct PrintCase {
    const char *name;
    std::string text;
    int moduleSize;
    QrErrorCorrection level;
    bool cut;
    std::array<const char *, 4> blocks;
};

class QrPrintBlocksTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(QrPrintBlocksTest, BuildsTheFourBlocks) {
    const PrintCase &c = GetParam();
    const auto blocks = QrPrintBlocks(c.text, c.moduleSize, c.level, c.cut);
    // Must stop the test here, as the loop dereferences the optional.
    ASSERT_TRUE(blocks.has_value());
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*blocks)[i], HexBytes(c.blocks[i])) << "block " << i;
    }
}

// The first block ends in the module size, so 16 gives 10 in hex. The second ends in 48 to 51 hex
// for Low, Medium, Quartile and High. The third counts the text and its closing zero: "AB" gives
// 03 00. Only the cut case adds 1D 56 01 to the last block.
INSTANTIATE_TEST_SUITE_P(
    Cases, QrPrintBlocksTest,
    ::testing::Values(PrintCase{"AB_High_16_NoCut",
                                "AB",
                                16,
                                QrErrorCorrection::High,
                                false,
                                {"1B 40 0A 1D 28 6B 30 67 10", "1D 28 6B 30 69 51",
                                 "1D 28 6B 30 80 03 00 41 42 00", "1D 28 6B 30 81 1B 4A C8"}},
                      PrintCase{"OneByte_Low_1_Cut",
                                "Z",
                                1,
                                QrErrorCorrection::Low,
                                true,
                                {"1B 40 0A 1D 28 6B 30 67 01", "1D 28 6B 30 69 48",
                                 "1D 28 6B 30 80 02 00 5A 00", "1D 28 6B 30 81 1B 4A FA 1D 56 01"}},
                      PrintCase{"LineBreakAndLatin_Medium_7",
                                "\xE7\r\n1",
                                7,
                                QrErrorCorrection::Medium,
                                false,
                                {"1B 40 0A 1D 28 6B 30 67 07", "1D 28 6B 30 69 49",
                                 "1D 28 6B 30 80 05 00 E7 0D 0A 31 00", "1D 28 6B 30 81 1B 4A C8"}},
                      PrintCase{"Quartile",
                                "0",
                                2,
                                QrErrorCorrection::Quartile,
                                false,
                                {"1B 40 0A 1D 28 6B 30 67 02", "1D 28 6B 30 69 50",
                                 "1D 28 6B 30 80 02 00 30 00", "1D 28 6B 30 81 1B 4A C8"}}),
    [](const auto &info) { return info.param.name; });

TEST(QrStoreDataBlock, CountsTheClosingZeroInTheLength) {
    const std::string text(300, 'x');
    const auto block = QrStoreDataBlock(text);
    ASSERT_TRUE(block.has_value());
    // Five leading bytes, two length bytes, 300 of text and the closing zero make 308.
    ASSERT_EQ(block->size(), 308u);
    // The length is 301, or 0x012D, stored low byte first.
    EXPECT_EQ((*block)[5], 0x2D);
    EXPECT_EQ((*block)[6], 0x01);
    EXPECT_EQ(block->back(), 0x00);
}

TEST(QrStoreDataBlock, LongestTextFillsTheLengthField) {
    const auto block = QrStoreDataBlock(std::string(kQrMaxTextBytes, 'x'));
    ASSERT_TRUE(block.has_value());
    // The closing zero brings the longest text to 65535, the largest value two bytes can hold.
    EXPECT_EQ((*block)[5], 0xFF);
    EXPECT_EQ((*block)[6], 0xFF);
}

TEST(QrStoreDataBlock, RefusesEmptyAndTooLongTexts) {
    EXPECT_FALSE(QrStoreDataBlock("").has_value());
    // k = n + 1 would wrap to 0 and the printer would read a wrong length.
    EXPECT_FALSE(QrStoreDataBlock(std::string(kQrMaxTextBytes + 1, 'x')).has_value());
    EXPECT_FALSE(QrPrintBlocks("", 7, QrErrorCorrection::Low, false).has_value());
}

TEST(QrModuleSizeBlock, AcceptsOneToSixteenOnly) {
    EXPECT_FALSE(QrModuleSizeBlock(0).has_value());
    EXPECT_FALSE(QrModuleSizeBlock(17).has_value());
    EXPECT_TRUE(QrModuleSizeBlock(1).has_value());
    EXPECT_TRUE(QrModuleSizeBlock(16).has_value());
    EXPECT_FALSE(QrPrintBlocks("AB", 17, QrErrorCorrection::Low, false).has_value());
}

}  // namespace
