#include "config/qr/core/QrBitmap.h"

#include <gtest/gtest.h>

namespace {

uint32_t Read32(const std::vector<uint8_t> &file, size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
           static_cast<uint32_t>(file[at + 3]) << 24;
}

// One dark module in its quiet zone: 9 x 9 pixels, rows of 4 bytes, bottom row first.
TEST(QrBitmapFile, OneModuleAtScaleOne) {
    const auto file = QrBitmapFile(QrMatrix{1, {true}}, 1);
    ASSERT_EQ(file.size(), 62u + 9 * 4);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Read32(file, 2), file.size());
    EXPECT_EQ(Read32(file, 10), 62u);
    EXPECT_EQ(Read32(file, 18), 9u);  // width
    EXPECT_EQ(Read32(file, 22), 9u);  // height, bottom-up
    EXPECT_EQ(file[28], 1);           // bits per pixel
    EXPECT_EQ(Read32(file, 54), 0x000000u);
    EXPECT_EQ(Read32(file, 58), 0xFFFFFFu);
    const std::vector<uint8_t> white = {0xFF, 0x80, 0x00, 0x00};
    const std::vector<uint8_t> middle = {0xF7, 0x80, 0x00, 0x00};
    for (size_t row = 0; row < 9; ++row) {
        const std::vector<uint8_t> line(file.data() + 62 + row * 4, file.data() + 66 + row * 4);
        EXPECT_EQ(line, row == 4 ? middle : white) << "row " << row;
    }
}

// Top-left dark, the rest light, two pixels per module: (2 + 8) x 2 = 20 pixels; the
// dark pixels are columns 8 and 9 of the top rows, which are stored last.
TEST(QrBitmapFile, TopRowIsStoredLastAndScaled) {
    const auto file = QrBitmapFile(QrMatrix{2, {true, false, false, false}}, 2);
    const size_t stride = 4;
    ASSERT_EQ(file.size(), 62u + 20 * stride);
    EXPECT_EQ(Read32(file, 18), 20u);
    const std::vector<uint8_t> dark = {0xFF, 0x3F, 0xF0, 0x00};
    const std::vector<uint8_t> white = {0xFF, 0xFF, 0xF0, 0x00};
    for (size_t stored = 0; stored < 20; ++stored) {
        const size_t top = 19 - stored;
        const std::vector<uint8_t> line(file.data() + 62 + stored * stride,
                                        file.data() + 62 + (stored + 1) * stride);
        EXPECT_EQ(line, (top == 8 || top == 9) ? dark : white) << "row from top " << top;
    }
}

TEST(QrBitmapFile, RefusesBadInput) {
    EXPECT_TRUE(QrBitmapFile(QrMatrix{}, 1).empty());
    EXPECT_TRUE(QrBitmapFile(QrMatrix{2, {true}}, 1).empty());
    EXPECT_TRUE(QrBitmapFile(QrMatrix{1, {true}}, 0).empty());
    EXPECT_TRUE(QrBitmapFile(QrMatrix{1, {true}}, 17).empty());
}

}  // namespace
