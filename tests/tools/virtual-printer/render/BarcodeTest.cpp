/*
 * Checks bar codes from the encoder's modules to the picture on the paper. The sample and form
 * suites draw through the fixture's renderer, cut, and only then read receipt 1 back with
 * ZbarRead, comparing the characters found with those in their tables. The refusal suite needs no
 * paper and asks EncodeBarcode directly. Where the renderer prints no symbol, the tests look for
 * the reason in the fixture's reports.
 */
#include "tests/tools/virtual-printer/render/PaperFixture.h"

#include "tools/virtual-printer/render/Barcodes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The bar code sample of the advanced settings window: GS k type 41 + t with its data,
// module width and the text line printed under it, at the list's start height "129"
// (GS h 80).
struct Sample {
    const char *name;
    int type;
    const char *data;
    int moduleWidth;
    const char *textLine;
    const char *zbarSymbology;
    const char *decoded;  // empty when the data make no valid symbol of the type
};

// GoogleTest finds this overload by the argument's type and shows the case name on a failure, not
// the raw bytes of the struct.
void PrintTo(const Sample &c, std::ostream *os) {
    *os << c.name;
}

constexpr int kSampleHeight = 0x80;

// The decoded text can differ from the data sent. UPC-A gains its check digit: 3 * (0+2+4+6+8+0) +
// (1+3+5+7+9) = 85, and 5 more makes 90. Code 128 loses the "{B" that only selects the code set.
const Sample kSamples[] = {
    {"UpcA", 0x41, "01234567890", 3, "UPC_A 012345678905", "ean13,upca", "012345678905"},
    // Eleven digits are a UPC-A number for zero suppression, and 0 12345 67890 has
    // none: the printer prints no symbol, only the text line.
    {"UpcE", 0x42, "01234567890", 3, "UPC_E 01234505", "upce", ""},
    {"Ean13", 0x43, "012345678901", 3, "EAN(JAN)13 012345678901", "ean13", "0123456789012"},
    {"Ean8", 0x44, "0123456", 3, "EAN(JAN)8 0123456", "ean8", "01234565"},
    {"Code39", 0x45, "0123456", 3, "CODE39 0123456", "code39", "0123456"},
    {"Itf", 0x46, "0123456789", 3, "ITF 0123456789", "i25", "0123456789"},
    {"Codabar", 0x47, "B1234567890B", 2, "CODABAR 0123456789", "codabar", "B1234567890B"},
    {"Code93", 0x48, "0123456789", 3, "CODE93 0123456789", "code93", "0123456789"},
    {"Code128", 0x49, "{B01234567", 3, "CODE128 01234567", "code128", "01234567"},
};

class BarcodeSampleTest : public PaperTest, public ::testing::WithParamInterface<Sample> {};

TEST_P(BarcodeSampleTest, SampleDecodesToTheDataSent) {
    const Sample &sample = GetParam();
    vprinter::TextStyle centred;
    centred.align = vprinter::Align::Center;
    // The 0 turns off the renderer's own digits, so the transcript below holds just the separate
    // text line.
    renderer->PrintBarcode(sample.type, sample.data, kSampleHeight, sample.moduleWidth, 0,
                           vprinter::Align::Center);
    renderer->PrintText(QString::fromUtf8(sample.textLine).toStdU16String(), centred);
    renderer->LineFeed();
    renderer->LineFeed();
    renderer->Cut();

    EXPECT_EQ(Transcript(1), std::string(sample.textLine) + "\n\n");
    EXPECT_EQ(ZbarRead(PicturePath(1), sample.zbarSymbology), sample.decoded);
    const QImage picture = Picture(1);
    if (*sample.decoded == '\0') {
        // Only the two line feeds of the text line remain.
        EXPECT_EQ(picture.height(), 2 * vprinter::kLineSpacingDots);
        // An ASSERT, because the next line indexes reports[0].
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("bar code not printed"), std::string::npos) << reports[0];
        return;
    }
    EXPECT_TRUE(reports.empty());
    // The bars: GS h rows tall, every module GS w dots wide, centred.
    const vprinter::BarcodeEncoding symbol = vprinter::EncodeBarcode(sample.type, sample.data);
    ASSERT_TRUE(symbol.printable);
    const int width = static_cast<int>(symbol.modules.dark.size()) * sample.moduleWidth;
    // Integer division drops a half dot: 95 modules of 3 dots are 285 wide and start at (576 -
    // 285) / 2 = 145.
    const int left = (576 - width) / 2;
    ASSERT_EQ(picture.height(), kSampleHeight + 2 * vprinter::kLineSpacingDots);
    // The first and last bar rows are enough to show that the bars span the full height.
    for (const int y : {0, kSampleHeight - 1}) {
        for (int x = 0; x < 576; ++x) {
            const int module = (x - left) / sample.moduleWidth;
            // The range tests must come before the lookup. Just left of the symbol, -1 / 3 rounds
            // to module 0, and beyond its right end the index would run past the modules.
            const bool bar = x >= left && x < left + width && symbol.modules.dark[module];
            ASSERT_EQ(Dark(picture, x, y), bar) << "x " << x << " y " << y;
        }
    }
}

// The name becomes part of the test name, so it must be unique in the table and hold only
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Paper, BarcodeSampleTest, ::testing::ValuesIn(kSamples),
                         [](const auto &info) { return std::string(info.param.name); });

struct Refused {
    const char *name;
    int type;
    std::string data;
};

void PrintTo(const Refused &c, std::ostream *os) {
    *os << c.name;
}

class BarcodeRefusalTest : public ::testing::TestWithParam<Refused> {};

// A refusal needs both a false printable and a non-empty reason.
TEST_P(BarcodeRefusalTest, DataTheTypeCannotCarryIsRefused) {
    const vprinter::BarcodeEncoding symbol =
        vprinter::EncodeBarcode(GetParam().type, GetParam().data);
    EXPECT_FALSE(symbol.printable);
    EXPECT_FALSE(symbol.refusal.empty());
}

// Types 65 to 73 are the 0x41 to 0x49 of the samples. The wrong UPC-A check digit is a 1 where the
// sum asks for 5, and \x64 is 100, one above the highest pair set C can carry.
INSTANTIATE_TEST_SUITE_P(
    Paper, BarcodeRefusalTest,
    ::testing::Values(
        Refused{"UpcATenDigits", 65, "0123456789"},
        Refused{"UpcAWrongCheckDigit", 65, "012345678901"},
        Refused{"UpcENumberSystem1", 66, "1234567"}, Refused{"Ean13Letter", 67, "01234567890A"},
        Refused{"Ean8SixDigits", 68, "012345"}, Refused{"Code39LowerCase", 69, "abc"},
        Refused{"ItfOddLength", 70, "012"}, Refused{"CodabarWithoutStop", 71, "A123"},
        Refused{"Code93Empty", 72, ""}, Refused{"Code128WithoutCodeSet", 73, "01234567"},
        Refused{"Code128SetCValueAbove99", 73, std::string("{C\x64", 3)},
        Refused{"Code128EndsInBrace", 73, "{B12{"}, Refused{"UnknownType", 80, "123"}),
    [](const auto &info) { return std::string(info.param.name); });

struct Accepted {
    const char *name;
    int type;
    std::string data;
    const char *zbarSymbology;
    const char *decoded;
};

void PrintTo(const Accepted &c, std::ostream *os) {
    *os << c.name;
}

class BarcodeFormTest : public PaperTest, public ::testing::WithParamInterface<Accepted> {};

// Forms the sample does not use: function A numbering, zero-suppressible UPC-A numbers,
// binary code set C and code-set switches.
TEST_P(BarcodeFormTest, FormDecodesToItsCharacters) {
    renderer->PrintBarcode(GetParam().type, GetParam().data, 100, 2, 0, vprinter::Align::Left);
    renderer->FeedDots(30);
    renderer->Cut();
    EXPECT_EQ(ZbarRead(PicturePath(1), GetParam().zbarSymbology), GetParam().decoded);
}

// 01200000345 shortens to 123450: 12, then 345, then the 0 that says which zeros were left out.
// With number system 0 and check digit 5 it reads 01234505, the same as the six-digit form. In set
// C one byte carries two digits, so 0C 22 38 is 12 34 56.
INSTANTIATE_TEST_SUITE_P(
    Paper, BarcodeFormTest,
    ::testing::Values(
        Accepted{"FunctionAEan13", 2, "490123456789", "ean13", "4901234567894"},
        Accepted{"UpcEFromUpcA", 66, "01200000345", "upce", "01234505"},
        Accepted{"UpcESixDigits", 66, "123450", "upce", "01234505"},
        Accepted{"Code128SetC", 73, std::string("{C\x0C\x22\x38", 5), "code128", "123456"},
        Accepted{"Code128Switches", 73, std::string("{BNo.{C\x0C\x22", 9), "code128", "No.1234"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PaperTest, HriLinePrintedBelowTheBars) {
    renderer->PrintBarcode(0x43, "012345678901", 60, 2, 2, vprinter::Align::Center);
    renderer->Cut();
    // The final 2 is the check digit, which was not in the data sent.
    EXPECT_EQ(Transcript(1), "0123456789012\n");
    EXPECT_EQ(Picture(1).height(), 60 + vprinter::kLineSpacingDots);
}

TEST_F(PaperTest, BarcodeWiderThanThePaperIsNotPrinted) {
    // Replaces the fixture's renderer before anything is printed, so the whole receipt is 384 dots
    // wide.
    renderer = MakeRenderer(384);
    // 30 characters of Code 93 at 6 dots a module: far beyond 384 dots.
    renderer->PrintBarcode(0x48, std::string(30, 'A'), 80, 6, 0, vprinter::Align::Left);
    renderer->PrintText(u"after", {});
    renderer->Cut();
    // One text line of height shows that the unprinted symbol took up no paper and that printing
    // went on after it.
    EXPECT_EQ(Picture(1).height(), vprinter::kLineSpacingDots);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("dots wide"), std::string::npos) << reports[0];
}

}  // namespace
