// Receipt pictures read back through Qt's PNG reader, which refuses a file whose chunk or
// stream checksums are wrong: every dot must come back where it was drawn.
#include "tools/virtual-printer/render/OneBitPng.h"

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Picture {
    const char *name;
    int width;
    int height;
    int padding;  // bytes after each row that are not part of the picture
    int darkInHundred;
    int repeatEvery;  // rows after which the rows come again; 0: never
};

std::vector<uint8_t> Draw(const Picture &picture, int stride, std::mt19937 &random) {
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * picture.height);
    std::uniform_int_distribution<int> hundred(0, 99);
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t again = static_cast<size_t>(picture.repeatEvery) * stride;
        if (again != 0 && i >= again) {
            rows[i] = rows[i - again];
            continue;
        }
        for (int bit = 0; bit < 8; ++bit) {
            if (hundred(random) < picture.darkInHundred) {
                rows[i] |= static_cast<uint8_t>(0x80 >> bit);
            }
        }
    }
    return rows;
}

TEST(OneBitPngTest, EveryDotComesBackThroughAPngReader) {
    // One encoder for all, as a writer thread keeps it: large pictures before small ones,
    // pictures whose rows repeat and pictures whose rows do not.
    const Picture pictures[] = {
        {"the longest page, a band printed again and again", 576, 16000, 0, 30, 60},
        {"sparse dots", 576, 3000, 0, 2, 0},
        {"rows longer than a deflate match, noise", 2100, 40, 3, 50, 0},
        {"odd width, dense", 577, 300, 1, 90, 0},
        {"odd width, repeating every 7 rows", 1001, 300, 5, 50, 7},
        {"all black", 64, 64, 0, 100, 0},
        {"all white, padded", 9, 200, 7, 0, 0},
        {"one dot", 1, 1, 0, 100, 0},
        {"seven dots wide", 7, 3, 2, 50, 0},
    };
    vprinter::OneBitPngEncoder encoder;
    std::mt19937 random(19);
    for (const Picture &picture : pictures) {
        SCOPED_TRACE(picture.name);
        const int stride = (picture.width + 7) / 8 + picture.padding;
        const std::vector<uint8_t> rows = Draw(picture, stride, random);
        const std::string &file =
            encoder.Encode(picture.width, picture.height, stride, rows.data());
        QImage read;
        ASSERT_TRUE(read.loadFromData(
            QByteArray::fromRawData(file.data(), static_cast<qsizetype>(file.size())), "PNG"));
        ASSERT_EQ(read.width(), picture.width);
        ASSERT_EQ(read.height(), picture.height);
        int wrong = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const bool drawn = rows[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> x % 8);
                wrong += drawn != (qGray(read.pixel(x, y)) < 128);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(OneBitPngTest, NothingToHoldGivesNoFile) {
    vprinter::OneBitPngEncoder encoder;
    const uint8_t row[1] = {0xFF};
    EXPECT_TRUE(encoder.Encode(0, 1, 1, row).empty());
    EXPECT_TRUE(encoder.Encode(8, 0, 1, row).empty());
    EXPECT_FALSE(encoder.Encode(8, 1, 1, row).empty());
}

}  // namespace
