/*
 * Prints QR symbols and checks them in two ways: ZBar must read the sent text from the written
 * picture, and the dots must match the modules that EncodeQr returns for the same text and error
 * correction. Symbols that cannot be printed must leave one report and take no paper, and a last
 * test fixes the centred position to the dot.
 */
#include "tests/tools/virtual-printer/render/PaperFixture.h"

#include "tools/virtual-printer/render/QrSymbol.h"

#include <QImage>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Each piece carries the length of the text before it (0, then 22), so the pieces differ; the last
// one is cut to give exactly 300 characters.
std::string Text300() {
    std::string text;
    while (text.size() < 300) {
        text += "Quvra QX-418+ test " + std::to_string(text.size()) + "; ";
    }
    return text.substr(0, 300);
}

struct QrCase {
    // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores.
    const char *name;
    std::string text;
    int moduleSize;
    char ecc;
};

void PrintTo(const QrCase &c, std::ostream *os) {
    *os << c.name;
}

class QrPrintTest : public PaperTest, public ::testing::WithParamInterface<QrCase> {};

// As the QR window prints it: initialise and feed a line, the symbol, then ESC J 200.
TEST_P(QrPrintTest, SymbolDecodesToTheTextSent) {
    const QrCase &qr = GetParam();
    renderer->LineFeed();
    renderer->PrintQr(qr.text, qr.moduleSize, qr.ecc, vprinter::Align::Left);
    renderer->FeedDots(200);
    renderer->Cut();

    EXPECT_EQ(ZbarRead(PicturePath(1), "qrcode"), qr.text);
    const vprinter::QrEncoding symbol = vprinter::EncodeQr(qr.text, qr.ecc);
    ASSERT_TRUE(symbol.printable);
    const int size = symbol.modules.width * qr.moduleSize;
    const QImage picture = Picture(1);
    // The line fed first, the symbol without any margin of its own, then the feed: a symbol of 21
    // modules at 16 dots would give 30 + 336 + 200 = 566.
    ASSERT_EQ(picture.height(), vprinter::kLineSpacingDots + size + 200);
    // Every module is a square of moduleSize dots; the top-left finder is 7 modules.
    const int top = vprinter::kLineSpacingDots;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Modules are stored row by row. At 7 dots a module, x = 20, y = 8 falls in column 2
            // of row 1, which is index width + 2.
            const int module = (y / qr.moduleSize) * symbol.modules.width + x / qr.moduleSize;
            ASSERT_EQ(Dark(picture, x, top + y), static_cast<bool>(symbol.modules.dark[module]))
                << x << "," << y;
        }
    }
    // The finder's dark top edge ends after 7 modules and a light separator follows; this holds
    // for any QR symbol, whatever EncodeQr returned.
    EXPECT_TRUE(Dark(picture, 7 * qr.moduleSize - 1, top));
    EXPECT_FALSE(Dark(picture, 7 * qr.moduleSize, top));
}

INSTANTIATE_TEST_SUITE_P(Paper, QrPrintTest,
                         ::testing::Values(QrCase{"ShortAt16Dots30Percent", "AB", 16, 'H'},
                                           QrCase{"WebAddressAt7Dots", "www.quvra.com.br", 7, 'L'},
                                           QrCase{"Text300At4Dots25Percent", Text300(), 4, 'Q'},
                                           QrCase{"Text300At3Dots15Percent", Text300(), 3, 'M'}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PaperTest, QrWiderThanThePaperIsNotPrinted) {
    // At 16 dots a module the 576-dot paper has room for 36 modules, too few for 300 characters.
    renderer->PrintQr(Text300(), 16, 'Q', vprinter::Align::Center);
    renderer->PrintText(u"after", {});
    renderer->Cut();
    // One line's height: the refused symbol took no paper, and the text after it still printed.
    EXPECT_EQ(Picture(1).height(), vprinter::kLineSpacingDots);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("QR code not printed"), std::string::npos) << reports[0];
}

TEST_F(PaperTest, QrDataBeyondVersion40IsNotPrinted) {
    renderer->PrintQr(std::string(3000, 'x'), 1, 'H', vprinter::Align::Center);
    renderer->Cut();
    // Nothing reached the paper, so Cut has no receipt to write.
    EXPECT_FALSE(Exists(1));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("version 40"), std::string::npos) << reports[0];
}

TEST_F(PaperTest, QrCentredOnThePaper) {
    renderer->PrintQr("AB", 4, 'L', vprinter::Align::Center);
    renderer->Cut();
    // Version 1: 21 modules of 4 dots, centred on 576 dots.
    const QImage picture = Picture(1);
    EXPECT_EQ(picture.height(), 84);
    // The symbol is 84 dots wide and starts at (576 - 84) / 2 = 246, so its last column is 329.
    // Both ends of its top row are finder corners and therefore dark, which makes the edges
    // visible there.
    EXPECT_FALSE(Dark(picture, 245, 0));
    EXPECT_TRUE(Dark(picture, 246, 0));
    EXPECT_TRUE(Dark(picture, 329, 0));
    EXPECT_FALSE(Dark(picture, 330, 0));
}

}  // namespace
