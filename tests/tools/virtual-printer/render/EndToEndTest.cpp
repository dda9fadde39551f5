// The program's byte blocks, as its windows send them, through the virtual printer's
// stream interpreter onto the paper roll.
#include "tests/tools/virtual-printer/render/PaperPrintFixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A test picture and its two packings: dark where the pattern says so.
struct TestPicture {
    int width;
    int height;

    bool Dark(int x, int y) const {
        return x < width && y < height && ((x * 7 + y * 3) % 5 == 0 || x == y || x == 0);
    }
    Bytes RowRaster() const {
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
    Bytes ColumnBands() const {
        const int columns = (width + 7) / 8 * 8;
        const int bands = (height + 7) / 8;
        Bytes out(static_cast<size_t>(columns) * bands, 0);
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                if (Dark(x, y)) {
                    out[static_cast<size_t>(x) * bands + y / 8] |=
                        static_cast<uint8_t>(0x80 >> (y % 8));
                }
            }
        }
        return out;
    }
};

// The picture, each dot scaleX x scaleY, with its top-left dot at (left, top) of a
// picture areaW x areaH dots wide that holds nothing else.
void ExpectPicture(const QImage &page, const TestPicture &picture, int left, int top, int areaW,
                   int areaH, int scaleX, int scaleY) {
    ASSERT_GE(page.height(), top + areaH * scaleY);
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const bool inside =
                x >= left && y >= top && x < left + areaW * scaleX && y < top + areaH * scaleY;
            const bool expected = inside && picture.Dark((x - left) / scaleX, (y - top) / scaleY);
            ASSERT_EQ(Dark(page, x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(PaperPrintTest, WelcomeTextInCodePage860ComesOutWithItsAccents) {
    // The Print command's block: the content box in code page 860.
    Print(
        {Of("Quvra Inform\xA0tica, sua melhor op\x87\x84o em\r\n\r\nImpressoras T\x82rmicas do "
            "mercado!\r\n\r\nVisite nosso site e conhe\x87"
            "a a linha\r\n\r\ncompleta de produtos "
            "Quvra.\r\n")});
    EXPECT_EQ(Transcript(1),
              "Quvra Informática, sua melhor opção em\n\nImpressoras Térmicas do mercado!\n\n"
              "Visite nosso site e conheça a linha\n\ncompleta de produtos Quvra.\n");
    EXPECT_EQ(Picture(1).height(), 7 * vprinter::kLineSpacingDots);
}

TEST_F(PaperPrintTest, CodePageChartPrintsTheUpperHalfOfCodePage860) {
    Bytes chart = {0x0D, 0x0A, 0x1B, 0x40, 0x1C, 0x2E, 0x1B, 0x21, 0x00};
    for (int b = 0x80; b <= 0xFF; ++b) {
        chart.push_back(static_cast<uint8_t>(b));
    }
    chart.insert(chart.end(),
                 {0, 0, 0, 0, 0, 0x0A, 0x1B, 0x40, 0x1D, 0x56, 0x41, 0x48, 0x1C, 0x26, 0x00});
    ASSERT_EQ(chart.size(), 152u);
    Print({{0x1B, 0x4D, 0x01}, chart, {0x1B, 0x4D, 0x00}, chart});

    // 128 characters in three lines of 48 cells; FF is the no-break space, and E6 the
    // micro sign.
    const std::string expected =
        "\nÇüéâãàÁçêÊèÍÔìÃÂÉÀÈôõòÚùÌÕÜ¢£Ù₧ÓáíóúñÑªº¿Ò¬½¼¡«»\n"
        "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀\n"
        "αßΓπΣσ\u00B5τΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0\n";
    // The feed-and-cut inside the chart block ends each chart's receipt.
    EXPECT_EQ(Transcript(1), expected);
    EXPECT_EQ(Transcript(2), expected);
    EXPECT_FALSE(Exists(3));
    const QImage picture = Picture(1);
    // The leading line feed, three text lines (the last ended by the line feed after the
    // zeros), then the cut's 72 dots of feed.
    EXPECT_EQ(picture.height(), 4 * vprinter::kLineSpacingDots + 72);
    for (int line = 1; line <= 3; ++line) {
        bool inked = false;
        for (int y = line * 30; y < line * 30 + 24 && !inked; ++y) {
            for (int x = 0; x < picture.width() && !inked; ++x) {
                inked = Dark(picture, x, y);
            }
        }
        EXPECT_TRUE(inked) << "line " << line;
    }
}

// In WPC1252 the bytes 81, 8D, 8F, 90 and 9D have no character; the printer leaves
// their cells blank, and the chart keeps its 48 characters a line.
TEST_F(PaperPrintTest, CodePageChartKeepsTheCellsOfUndefinedCharacters) {
    Bytes chart = {0x0D, 0x0A, 0x1B, 0x40, 0x1C, 0x2E, 0x1B, 0x21, 0x00};
    for (int b = 0x80; b <= 0xFF; ++b) {
        chart.push_back(static_cast<uint8_t>(b));
    }
    chart.insert(chart.end(),
                 {0, 0, 0, 0, 0, 0x0A, 0x1B, 0x40, 0x1D, 0x56, 0x41, 0x48, 0x1C, 0x26, 0x00});
    Print({{0x1F, 0x1B, 0x1F, 0xFF, 0x10, 0x0A, 0x00}});
    Print({chart});
    EXPECT_EQ(Transcript(1),
              "\n"
              "€ ‚ƒ„…†‡ˆ‰Š‹Œ Ž  ‘’“”•–—˜™š›œ žŸ\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯\n"
              "°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß\n"
              "àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ\n");
}

struct SampleBlock {
    const char *name;
    int t;
    std::string data;
    const char *textLine;
    size_t blockLength;
    const char *zbarSymbology;
    const char *decoded;
};

void PrintTo(const SampleBlock &c, std::ostream *os) {
    *os << c.name;
}

class BarcodeSampleBlockTest : public PaperPrintTest,
                               public ::testing::WithParamInterface<SampleBlock> {};

TEST_P(BarcodeSampleBlockTest, SampleBlockPrintsItsSymbolAndLine) {
    const SampleBlock &s = GetParam();
    const uint8_t w = s.t == 6 ? 0x02 : 0x03;
    const Bytes block =
        Join({{0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1D, 0x48, 0x00, 0x1D, 0x77, w, 0x1D, 0x68, 0x80,
               0x1D, 0x6B, static_cast<uint8_t>(0x41 + s.t), static_cast<uint8_t>(s.data.size())},
              Of(s.data),
              Of(s.textLine),
              {0x0A, 0x0A, 0x1B, 0x40, 0x00}});
    ASSERT_EQ(block.size(), s.blockLength);
    Print({block});
    EXPECT_EQ(Transcript(1), std::string(s.textLine) + "\n\n");
    EXPECT_EQ(ZbarRead(PicturePath(1), s.zbarSymbology), s.decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Paper, BarcodeSampleBlockTest,
    ::testing::Values(
        SampleBlock{"UpcA", 0, "01234567890", "UPC_A 012345678905", 52, "ean13,upca",
                    "012345678905"},
        SampleBlock{"UpcE", 1, "01234567890", "UPC_E 01234505", 48, "upce", ""},
        SampleBlock{"Ean13", 2, "012345678901", "EAN(JAN)13 012345678901", 58, "ean13",
                    "0123456789012"},
        SampleBlock{"Ean8", 3, "0123456", "EAN(JAN)8 0123456", 47, "ean8", "01234565"},
        SampleBlock{"Code39", 4, "0123456", "CODE39 0123456", 44, "code39", "0123456"},
        SampleBlock{"Itf", 5, "0123456789", "ITF 0123456789", 47, "i25", "0123456789"},
        SampleBlock{"Codabar", 6, "B1234567890B", "CODABAR 0123456789", 53, "codabar",
                    "B1234567890B"},
        SampleBlock{"Code93", 7, "0123456789", "CODE93 0123456789", 50, "code93", "0123456789"},
        SampleBlock{"Code128", 8, "{B01234567", "CODE128 01234567", 49, "code128", "01234567"}),
    [](const auto &info) { return std::string(info.param.name); });

std::string Text300() {
    std::string text;
    for (int i = 0; text.size() < 300; ++i) {
        text += "Impressoras Quvra " + std::to_string(i) + " / ";
    }
    return text.substr(0, 300);
}

// The QR window's four blocks for a text, ECC byte and magnification.
std::array<Bytes, 4> QrWindowBlocks(const std::string &text, uint8_t ecc, uint8_t size, bool cut) {
    const size_t k = text.size() + 1;
    return {Bytes{0x1B, 0x40, 0x0A, 0x1D, 0x28, 0x6B, 0x30, 0x67, size},
            Bytes{0x1D, 0x28, 0x6B, 0x30, 0x69, ecc},
            Join({{0x1D, 0x28, 0x6B, 0x30, 0x80, static_cast<uint8_t>(k & 0xFF),
                   static_cast<uint8_t>(k >> 8)},
                  Of(text),
                  {0x00}}),
            cut ? Bytes{0x1D, 0x28, 0x6B, 0x30, 0x81, 0x1B, 0x4A, 0xFA, 0x1D, 0x56, 0x01}
                : Bytes{0x1D, 0x28, 0x6B, 0x30, 0x81, 0x1B, 0x4A, 0xC8}};
}

TEST_F(PaperPrintTest, QrWindowPrintOfAbDecodes) {
    Print({{0x1B, 0x40, 0x0A, 0x1D, 0x28, 0x6B, 0x30, 0x67, 0x10},
           {0x1D, 0x28, 0x6B, 0x30, 0x69, 0x51},
           {0x1D, 0x28, 0x6B, 0x30, 0x80, 0x03, 0x00, 0x41, 0x42, 0x00},
           {0x1D, 0x28, 0x6B, 0x30, 0x81, 0x1B, 0x4A, 0xC8}});
    EXPECT_EQ(ZbarRead(PicturePath(1), "qrcode"), "AB");
    // Version 1 at 16 dots a module, below the line feed, then ESC J 200.
    EXPECT_EQ(Picture(1).height(), vprinter::kLineSpacingDots + 21 * 16 + 200);
}

TEST_F(PaperPrintTest, QrWindowPrintOf300BytesWithCutDecodes) {
    const std::array<Bytes, 4> blocks = QrWindowBlocks(Text300(), 0x50, 0x04, true);
    ASSERT_EQ(blocks[2].size(), 308u);
    EXPECT_EQ(blocks[2][5], 0x2D);
    EXPECT_EQ(blocks[2][6], 0x01);
    Print({blocks[0], blocks[1], blocks[2], blocks[3]});
    EXPECT_EQ(ZbarRead(PicturePath(1), "qrcode"), Text300());
    EXPECT_EQ(state.fullCuts + state.partialCuts, 1);
}

TEST_F(PaperPrintTest, StandardQrCommandsOfOtherSoftwareDecode) {
    const std::string text = "https://example.org/receipt?id=42";
    const size_t p = text.size() + 3;
    Print({{0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x05},
           {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x31},
           Join({{0x1D, 0x28, 0x6B, static_cast<uint8_t>(p), 0x00, 0x31, 0x50, 0x30}, Of(text)}),
           {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30, 0x0A}});
    EXPECT_EQ(ZbarRead(PicturePath(1), "qrcode"), text);
}

struct LogoCase {
    const char *name;
    uint8_t mode;
    int scaleX;
    int scaleY;
};

void PrintTo(const LogoCase &c, std::ostream *os) {
    *os << c.name;
}

class LogoTest : public PaperPrintTest, public ::testing::WithParamInterface<LogoCase> {};

// Download with FS q as the logo window does, then its print, line feeds and cut.
TEST_P(LogoTest, StoredLogoPrintsCentredAtItsSize) {
    const TestPicture picture{20, 12};
    const Bytes download = Join(
        {{0x1C, 0x71, 0x01, 0x03, 0x00, 0x02, 0x00}, picture.ColumnBands(), {0x00, 0x00, 0x00}});
    ASSERT_EQ(download.size(), 10u + 24 * 2);
    Print({download});
    Print({{0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1D, 0x54, 0x1C, 0x70, 0x01, GetParam().mode, 0x1B, 0x40,
            0x00},
           {0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x00},
           {0x1D, 0x56, 0x01, 0x00, 0x0A, 0x0A, 0x00}});

    // 24 columns x 2 bands: 24 x 16 dots, of which the picture fills 20 x 12.
    const int sx = GetParam().scaleX;
    const int sy = GetParam().scaleY;
    const QImage page = Picture(1);
    ASSERT_EQ(page.height(), 16 * sy + 6 * vprinter::kLineSpacingDots);
    ExpectPicture(page, picture, (576 - 24 * sx) / 2, 0, 24, 16, sx, sy);
    EXPECT_FALSE(Exists(2));
}

INSTANTIATE_TEST_SUITE_P(Paper, LogoTest,
                         ::testing::Values(LogoCase{"Normal", 0x30, 1, 1},
                                           LogoCase{"DoubleWidth", 0x31, 2, 1},
                                           LogoCase{"DoubleHeight", 0x32, 1, 2},
                                           LogoCase{"DoubleBoth", 0x33, 2, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

struct GraphicCase {
    const char *name;
    uint8_t x;
    uint8_t y;
};

void PrintTo(const GraphicCase &c, std::ostream *os) {
    *os << c.name;
}

class GraphicTest : public PaperPrintTest, public ::testing::WithParamInterface<GraphicCase> {};

// Download with GS 8 L under the key "00" and print with GS ( L as the NV graphics
// window does.
TEST_P(GraphicTest, KeyedGraphicPrintsCentredWithItsMagnification) {
    const TestPicture picture{21, 13};
    const Bytes data = picture.RowRaster();
    const uint32_t p = 11 + static_cast<uint32_t>(data.size());
    const Bytes download =
        Join({{0x1D, 0x38, 0x4C, static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8),
               static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 24), 0x30, 0x43, 0x30, 0x30,
               0x30, 0x01, 0x18, 0x00, 0x0D, 0x00, 0x31},
              data});
    ASSERT_EQ(download.size(), 18u + 3 * 13);
    Print({download});
    Print({{0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1D, 0x54, 0x1D, 0x28, 0x4C, 0x06, 0x00, 0x30, 0x45,
            0x30, 0x30, GetParam().x, GetParam().y},
           {0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x00},
           {0x1D, 0x56, 0x01, 0x00, 0x0A, 0x0A, 0x00}});

    const int sx = GetParam().x;
    const int sy = GetParam().y;
    const QImage page = Picture(1);
    ASSERT_EQ(page.height(), 13 * sy + 6 * vprinter::kLineSpacingDots);
    ExpectPicture(page, picture, (576 - 24 * sx) / 2, 0, 24, 13, sx, sy);
}

INSTANTIATE_TEST_SUITE_P(Paper, GraphicTest,
                         ::testing::Values(GraphicCase{"Normal", 1, 1},
                                           GraphicCase{"DoubleWidth", 2, 1},
                                           GraphicCase{"DoubleHeight", 1, 2},
                                           GraphicCase{"DoubleBoth", 2, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// The raster window's block: GS v 0 with the whole picture, from the left edge.
TEST_F(PaperPrintTest, RasterImagePrintsEveryDot) {
    const TestPicture picture{385, 30};
    const Bytes data = picture.RowRaster();
    Print({Join({{0x1D, 0x76, 0x30, 0x00, 0x31, 0x00, 0x1E, 0x00}, data})});
    const QImage page = Picture(1);
    ASSERT_EQ(page.height(), 30);
    ExpectPicture(page, picture, 0, 0, 49 * 8, 30, 1, 1);
}

struct StyledCase {
    const char *name;
    Bytes bytes;
    std::string transcript;
    int height;
    int inkLeft;  // first dark column
};

void PrintTo(const StyledCase &c, std::ostream *os) {
    *os << c.name;
}

class StyledTextTest : public PaperPrintTest, public ::testing::WithParamInterface<StyledCase> {};

// Print modes, alignment and the Chinese double-byte mode as they reach the paper.
TEST_P(StyledTextTest, TextTakesItsStyle) {
    Print({GetParam().bytes});
    EXPECT_EQ(Transcript(1), GetParam().transcript);
    const QImage picture = Picture(1);
    EXPECT_EQ(picture.height(), GetParam().height);
    int left = -1;
    for (int x = 0; x < picture.width() && left < 0; ++x) {
        for (int y = 0; y < picture.height() && left < 0; ++y) {
            left = Dark(picture, x, y) ? x : -1;
        }
    }
    EXPECT_GE(left, GetParam().inkLeft);
    EXPECT_LT(left, GetParam().inkLeft + 6);
}

INSTANTIATE_TEST_SUITE_P(
    Paper, StyledTextTest,
    ::testing::Values(
        // ESC ! 30: double height and width, 48 dots a line; 20 cells of 24 dots centred.
        StyledCase{"DoubleSizeCentred",
                   Join({{0x1B, 0x61, 0x01, 0x1B, 0x21, 0x30}, Of("MMMMMMMMMMMMMMMMMMMM\n")}),
                   "MMMMMMMMMMMMMMMMMMMM\n", 48, 48},
        // ESC ! 01: font B; right-aligned 8 cells of 9 dots.
        StyledCase{"FontBRight", Join({{0x1B, 0x61, 0x02, 0x1B, 0x21, 0x01}, Of("MMMMMMMM\n")}),
                   "MMMMMMMM\n", 30, 576 - 72},
        // FS & then GBK: two ideographs of 24 dots each after two Latin letters.
        StyledCase{"ChineseMode", Join({{0x1C, 0x26}, Of("AB\xD6\xD0\xCE\xC4\n"), {0x1C, 0x2E}}),
                   "AB中文\n", 30, 0},
        // A text file with tabs: the stops stand every eight characters, 96 dots of font A.
        StyledCase{"TabAtTheLineStart", Of("\tPrice\n"), "        Price\n", 30, 96},
        StyledCase{"TabAfterAWord", Of("Item\tPrice\n"), "Item    Price\n", 30, 0},
        StyledCase{"TabInFontB", Join({{0x1B, 0x21, 0x01}, Of("\tP\n")}), "        P\n", 30, 72},
        StyledCase{"TabInDoubleWidth", Join({{0x1B, 0x21, 0x20}, Of("\tP\n")}), "        P\n", 30,
                   192},
        // Past the last stop the tab ends at the paper's edge and the next letter wraps.
        StyledCase{"TabPastTheLastStop", Of(std::string(45, 'M') + "\tX\n"),
                   std::string(45, 'M') + "   \nX\n", 60, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// ESC @ clears the print buffer: a line not ended by LF before it never reaches the
// paper, as with a content box printed without a final line end just before the QR
// window's print.
TEST_F(PaperPrintTest, InitializeDropsTheLineNotYetPrinted) {
    Print({Of("Teste"), {0x1B, 0x40, 0x0A}, Of("kept\n")});
    EXPECT_EQ(Transcript(1), "\nkept\n");
    EXPECT_EQ(Picture(1).height(), 2 * vprinter::kLineSpacingDots);
}

TEST_F(PaperPrintTest, SelfTestPageShowsTheState) {
    state.codePage = 16;
    state.dipSwitches = 0xA5;
    state.serialNumber = "AB00009";
    Print({{0x1F, 0x1B, 0x1F, 0x67}});
    const std::string transcript = Transcript(1);
    EXPECT_TRUE(transcript.starts_with("SELF-TEST\n\nCode page: 16\n")) << transcript;
    EXPECT_NE(transcript.find("DIP switches: A5 (1-8: 10100101)\n"), std::string::npos);
    EXPECT_NE(transcript.find("Serial number: AB00009\n"), std::string::npos);
}

TEST_F(PaperPrintTest, PrintWidthCommandNarrowsTheNextReceipt) {
    // "48mm" in the advanced settings window.
    Print({{0x1F, 0x1B, 0x1F, 0xE1, 0x13, 0x14, 0x03, 0x00, 0x00, 0x00, 0x00}});
    Print({Of("narrow\n")});
    EXPECT_EQ(Picture(1).width(), 384);
}

}  // namespace
