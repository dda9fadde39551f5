// Pictures, feeds and line spacing as other POS software sends them (ESC *, GS v 0, GS *
// with GS /, ESC J, ESC d, ESC 2, ESC 3, ESC !), through the virtual printer's stream
// interpreter onto the paper roll.
#include "tests/tools/virtual-printer/render/PaperPrintFixture.h"

#include "tools/virtual-printer/render/QrSymbol.h"

#include <QImage>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

namespace {

// A one-bit source picture, row after row.
struct SourcePicture {
    int width = 0;
    int height = 0;
    std::vector<bool> dots;

    bool Dark(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               dots[static_cast<size_t>(y) * width + x];
    }

    // Rows of (width + 7) / 8 bytes, most significant bit on the left, as GS v 0 takes them.
    Bytes Rows() const {
        const int bytesPerRow = (width + 7) / 8;
        Bytes out(static_cast<size_t>(bytesPerRow) * height, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (Dark(x, y)) {
                    out[static_cast<size_t>(y) * bytesPerRow + x / 8] |=
                        static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
        }
        return out;
    }

    // Columns from the left, each of bytesPerColumn bytes for the rows from top down,
    // most significant bit on top: an ESC * band, or a GS * image.
    Bytes Columns(int columns, int top, int bytesPerColumn) const {
        Bytes out;
        for (int x = 0; x < columns; ++x) {
            for (int b = 0; b < bytesPerColumn; ++b) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    if (Dark(x, top + b * 8 + bit)) {
                        byte |= static_cast<uint8_t>(0x80 >> bit);
                    }
                }
                out.push_back(byte);
            }
        }
        return out;
    }
};

const std::string kQrText = "https://example.org/receipt?id=42";

// The symbol of kQrText with a quiet zone of four modules, every module a square of
// moduleDots dots, as a program draws it before it sends it as a picture.
SourcePicture QrPicture(int moduleDots) {
    const vprinter::QrEncoding symbol = vprinter::EncodeQr(kQrText, 'M');
    EXPECT_TRUE(symbol.printable);
    const int modules = symbol.modules.width + 8;
    SourcePicture picture{modules * moduleDots, modules * moduleDots, {}};
    picture.dots.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int mx = x / moduleDots - 4;
            const int my = y / moduleDots - 4;
            const bool inside =
                mx >= 0 && my >= 0 && mx < symbol.modules.width && my < symbol.modules.width;
            picture.dots[static_cast<size_t>(y) * picture.width + x] =
                inside && symbol.modules.dark[static_cast<size_t>(my) * symbol.modules.width + mx];
        }
    }
    return picture;
}

SourcePicture PatternPicture(int width, int height) {
    SourcePicture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.dots.push_back((x * 7 + y * 3) % 5 == 0 || x == y || x == 0);
        }
    }
    return picture;
}

Bytes LowHigh(int value) {
    return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
}

// Every dot of the page is as expected(x, y) says.
void ExpectPage(const QImage &page, int height, const std::function<bool(int, int)> &expected) {
    ASSERT_EQ(page.height(), height);
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            ASSERT_EQ(Dark(page, x, y), expected(x, y)) << x << "," << y;
        }
    }
}

// ---- ESC * in its four densities

struct BitImageCase {
    const char *name;
    uint8_t m;
    int scaleX;  // on the 203 dpi head
    int scaleY;
};

void PrintTo(const BitImageCase &c, std::ostream *os) {
    *os << c.name;
}

class BitImageTest : public PaperPrintTest, public ::testing::WithParamInterface<BitImageCase> {};

// As receipt libraries send a picture: ESC 3 24, then one band a line, each ended by LF.
TEST_P(BitImageTest, QrSymbolSentAsBandsDecodesAndKeepsEveryDot) {
    const BitImageCase &c = GetParam();
    const SourcePicture qr = QrPicture(4);
    const int bytesPerColumn = c.m >= 32 ? 3 : 1;
    const int bandRows = 8 * bytesPerColumn;
    Bytes bands = {0x1B, 0x40, 0x1B, 0x33, 24};
    for (int top = 0; top < qr.height; top += bandRows) {
        bands = Join({bands,
                      {0x1B, 0x2A, c.m},
                      LowHigh(qr.width),
                      qr.Columns(qr.width, top, bytesPerColumn),
                      {0x0A}});
    }
    Print({bands, {0x1D, 0x56, 0x00}});

    EXPECT_EQ(ZbarRead(PicturePath(1), "qrcode"), kQrText);
    // Every band is 24 dots of paper and the line feeds join them without a gap.
    const int bandCount = (qr.height + bandRows - 1) / bandRows;
    ExpectPage(Picture(1), bandCount * 24,
               [&](int x, int y) { return qr.Dark(x / c.scaleX, y / c.scaleY); });
    EXPECT_TRUE(reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Paper, BitImageTest,
                         ::testing::Values(BitImageCase{"EightDotSingleDensity", 0, 2, 3},
                                           BitImageCase{"EightDotDoubleDensity", 1, 1, 3},
                                           BitImageCase{"TwentyFourDotSingleDensity", 32, 2, 1},
                                           BitImageCase{"TwentyFourDotDoubleDensity", 33, 1, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

struct BandGapCase {
    const char *name;
    Bytes spacing;  // sent before the bands
    Bytes lineEnd;  // sent after each band
    int feed;       // dots from one band's top to the next
};

void PrintTo(const BandGapCase &c, std::ostream *os) {
    *os << c.name;
}

class BandGapTest : public PaperPrintTest, public ::testing::WithParamInterface<BandGapCase> {};

TEST_P(BandGapTest, SecondBandFollowsByTheLineSpacing) {
    const BandGapCase &c = GetParam();
    const Bytes solidBand = Join({{0x1B, 0x2A, 33, 64, 0}, Bytes(size_t{64} * 3, 0xFF), c.lineEnd});
    Print({c.spacing, solidBand, solidBand, {0x1D, 0x56, 0x00}});
    ExpectPage(Picture(1), 2 * c.feed, [&](int x, int y) {
        return x < 64 && (y < 24 || (y >= c.feed && y < c.feed + 24));
    });
}

INSTANTIATE_TEST_SUITE_P(
    Paper, BandGapTest,
    ::testing::Values(BandGapCase{"Spacing24Abuts", {0x1B, 0x33, 24}, {0x0A}, 24},
                      BandGapCase{"DefaultSpacing", {}, {0x0A}, 30},
                      BandGapCase{"DefaultRestored", {0x1B, 0x33, 24, 0x1B, 0x32}, {0x0A}, 30},
                      BandGapCase{"InitializeRestores", {0x1B, 0x33, 24, 0x1B, 0x40}, {0x0A}, 30},
                      BandGapCase{"Spacing40", {0x1B, 0x33, 40}, {0x0A}, 40},
                      // Less than the band: the band's own height is fed.
                      BandGapCase{"Spacing10", {0x1B, 0x33, 10}, {0x0A}, 24},
                      BandGapCase{"FeedDots24", {}, {0x1B, 0x4A, 24}, 24},
                      BandGapCase{"FeedOneLineAt24", {0x1B, 0x33, 24}, {0x1B, 0x64, 1}, 24}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PaperPrintTest, BitImageSharesTheLineWithText) {
    // "AB", a solid band 24 dots wide, "C": one line, the band after the two letters.
    Print({Join({Of("AB"), {0x1B, 0x2A, 33, 24, 0}, Bytes(size_t{24} * 3, 0xFF), Of("C\n")})});
    EXPECT_EQ(Transcript(1), "ABC\n");
    const QImage page = Picture(1);
    ASSERT_EQ(page.height(), vprinter::kLineSpacingDots);
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 24; x < 48; ++x) {
            ASSERT_EQ(Dark(page, x, y), y < 24) << x << "," << y;
        }
    }
    bool letterAfter = false;
    for (int y = 0; y < 24; ++y) {
        for (int x = 48; x < 60; ++x) {
            letterAfter = letterAfter || Dark(page, x, y);
        }
    }
    EXPECT_TRUE(letterAfter);
}

TEST_F(PaperPrintTest, BandIsPlacedByTheAlignment) {
    Print({Join({{0x1B, 0x61, 0x01, 0x1B, 0x2A, 1, 64, 0}, Bytes(64, 0x81), {0x0A}})});
    // 64 dots centred on 576; the top and bottom dot of each column, three rows each.
    ExpectPage(Picture(1), vprinter::kLineSpacingDots,
               [](int x, int y) { return x >= 256 && x < 320 && (y < 3 || (y >= 21 && y < 24)); });
    // A line of pictures alone has no text line.
    EXPECT_EQ(Transcript(1), "");
}

TEST_F(PaperPrintTest, BandPastThePaperEdgeIsCutAndTheLineGoesOn) {
    // 300 columns of single density: 600 dots on 576-dot paper; the letter after wraps.
    Print({Join({{0x1B, 0x2A, 0, 0x2C, 0x01}, Bytes(300, 0xFF), Of("X\n")})});
    const QImage page = Picture(1);
    ASSERT_EQ(page.height(), 2 * vprinter::kLineSpacingDots);
    EXPECT_TRUE(Dark(page, 575, 23));
    EXPECT_FALSE(Dark(page, 575, 24));
    EXPECT_EQ(Transcript(1), "X\n");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("600 dots wide cut to the 576"), std::string::npos) << reports[0];
}

// ---- GS v 0 in its four size modes

struct RasterModeCase {
    const char *name;
    uint8_t m;
    int scaleX;
    int scaleY;
};

void PrintTo(const RasterModeCase &c, std::ostream *os) {
    *os << c.name;
}

class RasterModeTest : public PaperPrintTest,
                       public ::testing::WithParamInterface<RasterModeCase> {};

TEST_P(RasterModeTest, QrSymbolSentAsRasterDecodesAndKeepsEveryDot) {
    const RasterModeCase &c = GetParam();
    const SourcePicture qr = QrPicture(3);
    Print({Join(
        {{0x1D, 0x76, 0x30, c.m}, LowHigh((qr.width + 7) / 8), LowHigh(qr.height), qr.Rows()})});
    EXPECT_EQ(ZbarRead(PicturePath(1), "qrcode"), kQrText);
    ExpectPage(Picture(1), qr.height * c.scaleY,
               [&](int x, int y) { return qr.Dark(x / c.scaleX, y / c.scaleY); });
}

INSTANTIATE_TEST_SUITE_P(Paper, RasterModeTest,
                         ::testing::Values(RasterModeCase{"Normal", 0, 1, 1},
                                           RasterModeCase{"DoubleWidth", 1, 2, 1},
                                           RasterModeCase{"DoubleHeight", 50, 1, 2},
                                           RasterModeCase{"Quadruple", 51, 2, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- GS * and GS /

class DownloadedImageTest : public PaperPrintTest,
                            public ::testing::WithParamInterface<RasterModeCase> {};

TEST_P(DownloadedImageTest, PrintedImageMatchesItsDots) {
    const RasterModeCase &c = GetParam();
    // 3 x 8 columns of 2 bytes: 24 x 16 dots, of which the pattern fills 21 x 13.
    const SourcePicture picture = PatternPicture(21, 13);
    Print({Join({{0x1D, 0x2A, 3, 2}, picture.Columns(24, 0, 2)}),
           {0x1D, 0x2F, c.m, 0x1D, 0x56, 0x00}});
    ExpectPage(Picture(1), 16 * c.scaleY,
               [&](int x, int y) { return picture.Dark(x / c.scaleX, y / c.scaleY); });
}

INSTANTIATE_TEST_SUITE_P(Paper, DownloadedImageTest,
                         ::testing::Values(RasterModeCase{"Normal", 48, 1, 1},
                                           RasterModeCase{"DoubleWidth", 1, 2, 1},
                                           RasterModeCase{"DoubleHeight", 2, 1, 2},
                                           RasterModeCase{"Quadruple", 51, 2, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Text lines: ESC 3, ESC 2, ESC d, ESC J, ESC !

struct LineCase {
    const char *name;
    Bytes bytes;  // two lines, "A" then "B"
    std::string transcript;
    int firstHeight;  // rows the first line's characters take
    int secondTop;    // row where the second line's cell begins
    int height;
};

void PrintTo(const LineCase &c, std::ostream *os) {
    *os << c.name;
}

class LineSpacingTest : public PaperPrintTest, public ::testing::WithParamInterface<LineCase> {};

bool InkIn(const QImage &page, int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (Dark(page, x, y)) {
                return true;
            }
        }
    }
    return false;
}

TEST_P(LineSpacingTest, SecondLineStandsWhereTheFeedsPutIt) {
    const LineCase &c = GetParam();
    Print({c.bytes});
    EXPECT_EQ(Transcript(1), c.transcript);
    const QImage page = Picture(1);
    ASSERT_EQ(page.height(), c.height);
    EXPECT_TRUE(InkIn(page, 0, c.firstHeight));
    EXPECT_FALSE(InkIn(page, c.firstHeight, c.secondTop));
    EXPECT_TRUE(InkIn(page, c.secondTop, c.secondTop + 24));
    EXPECT_FALSE(InkIn(page, c.secondTop + 24, c.height));
}

INSTANTIATE_TEST_SUITE_P(
    Paper, LineSpacingTest,
    ::testing::Values(
        LineCase{"Default", Of("A\nB\n"), "A\nB\n", 24, 30, 60},
        LineCase{"Spacing40", Join({{0x1B, 0x33, 40}, Of("A\nB\n")}), "A\nB\n", 24, 40, 80},
        // Less than the characters: the characters' height is fed.
        LineCase{"Spacing10", Join({{0x1B, 0x33, 10}, Of("A\nB\n")}), "A\nB\n", 24, 24, 48},
        LineCase{"DefaultRestored", Join({{0x1B, 0x33, 40, 0x1B, 0x32}, Of("A\nB\n")}), "A\nB\n",
                 24, 30, 60},
        LineCase{"InitializeRestores", Join({{0x1B, 0x33, 40, 0x1B, 0x40}, Of("A\nB\n")}), "A\nB\n",
                 24, 30, 60},
        // A line wrapped at the paper's edge moves on by the same spacing.
        LineCase{"WrappedLine", Join({{0x1B, 0x33, 36}, Of(std::string(48, 'A') + "B\n")}),
                 std::string(48, 'A') + "\nB\n", 24, 36, 72},
        LineCase{"FeedTwoLines", Join({{0x1B, 0x33, 40}, Of("A"), {0x1B, 0x64, 2}, Of("B\n")}),
                 "A\n\nB\n", 24, 80, 120},
        // ESC d 0 still prints what the line holds.
        LineCase{"FeedNoLines", Join({Of("A"), {0x1B, 0x64, 0}, Of("B\n")}), "A\nB\n", 24, 24, 54},
        LineCase{"FeedDots", Join({Of("A"), {0x1B, 0x4A, 50}, Of("B\n")}), "A\nB\n", 24, 50, 80},
        // ESC ! 10: double height, 48 rows, taller than the spacing of 24.
        LineCase{
            "DoubleHeightLine",
            Join({{0x1B, 0x33, 24, 0x1B, 0x21, 0x10}, Of("A\n"), {0x1B, 0x21, 0x00}, Of("B\n")}),
            "A\nB\n", 48, 48, 72}),
    [](const auto &info) { return std::string(info.param.name); });

struct PrintModeCase {
    const char *name;
    uint8_t n;
    vprinter::TextStyle style;
};

void PrintTo(const PrintModeCase &c, std::ostream *os) {
    *os << c.name;
}

vprinter::TextStyle Style(bool fontB, bool emphasized, int height, int width, bool underline) {
    vprinter::TextStyle style;
    style.fontB = fontB;
    style.emphasized = emphasized;
    style.heightMultiplier = height;
    style.widthMultiplier = width;
    style.underline = underline;
    return style;
}

class PrintModeTest : public PaperPrintTest, public ::testing::WithParamInterface<PrintModeCase> {};

// Every bit of ESC ! n draws the line as the mode it names: the same dots as the text
// given that style directly.
TEST_P(PrintModeTest, ModeBitsDrawTheirStyle) {
    const PrintModeCase &c = GetParam();
    Print({Join({{0x1B, 0x21, c.n}, Of("Ag\n")})});
    renderer->PrintText(u"Ag", c.style);
    renderer->LineFeed();
    renderer->Cut();
    const QImage sent = Picture(1);
    const QImage drawn = Picture(2);
    ASSERT_EQ(sent.size(), drawn.size());
    EXPECT_TRUE(sent == drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Paper, PrintModeTest,
    ::testing::Values(PrintModeCase{"FontB", 0x01, Style(true, false, 1, 1, false)},
                      PrintModeCase{"Emphasized", 0x08, Style(false, true, 1, 1, false)},
                      PrintModeCase{"DoubleHeight", 0x10, Style(false, false, 2, 1, false)},
                      PrintModeCase{"DoubleWidth", 0x20, Style(false, false, 1, 2, false)},
                      PrintModeCase{"Underline", 0x80, Style(false, false, 1, 1, true)},
                      PrintModeCase{"EveryBit", 0xFF, Style(true, true, 2, 2, true)}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
