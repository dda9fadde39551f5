// Sink calls with values no printer command should produce: the paper roll neither
// crashes nor grows past its bound, and says what it did not print.
#include "tests/tools/virtual-printer/render/PaperFixture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <functional>
#include <string>

namespace {

// Makes one bad call per case on a renderer with default paper, then prints "after" and cuts, so
// that there is a receipt to read even if the call printed nothing. The test then checks whether
// anything was reported, that the peak page memory stayed within the renderer's own bound, and
// that the transcript still ends in "after".
struct HostileCase {
    const char *name;
    std::function<void(vprinter::ReceiptRenderer &)> call;
    // True when at least one message must have arrived in reports by the time of the cut, false
    // when there must be none. Neither their number nor their wording is compared.
    bool reported;
};

// GoogleTest finds this by argument-dependent lookup and shows the name instead of the raw bytes
// of the case.
void PrintTo(const HostileCase &c, std::ostream *os) {
    *os << c.name;
}

class HostileInputTest : public PaperTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileInputTest, CallIsContained) {
    GetParam().call(*renderer);
    renderer->PrintText(u"after", {});
    renderer->Cut();
    EXPECT_EQ(!reports.empty(), GetParam().reported);
    EXPECT_LE(renderer->PeakPageBytes(), renderer->PageBytesBound());
    // Paper too narrow for a character gives a line each.
    std::string text = Transcript(1);
    // A letter on each line would spread "after" over five lines; without the newlines it is one
    // word again. Text the case itself printed may stand before it.
    std::erase(text, '\n');
    EXPECT_TRUE(text.ends_with("after")) << Transcript(1);
}

vprinter::TextStyle Multipliers(int width, int height) {
    vprinter::TextStyle style;
    style.widthMultiplier = width;
    style.heightMultiplier = height;
    return style;
}

using R = vprinter::ReceiptRenderer;
using vprinter::Align;

INSTANTIATE_TEST_SUITE_P(
    Paper, HostileInputTest,
    ::testing::Values(
        HostileCase{"NegativeRasterSize",
                    [](R &r) { r.PrintRaster(-8, -1, {0xFF}, 1, 1, Align::Left); }, false},
        HostileCase{"RasterWiderThanItsData",
                    [](R &r) {
                        // 65535 dots take 8192 bytes a row, so three rows need 24576 bytes, of
                        // which two are given.
                        r.PrintRaster(65535, 3, {0xFF, 0xFF}, 1, 1, Align::Left);
                    },
                    true},
        HostileCase{"RasterScaleOutOfRange",
                    [](R &r) { r.PrintRaster(8, 1, {0xFF}, 0, INT_MAX, Align::Right); }, false},
        HostileCase{"BarcodeSizesOutOfRange",
                    [](R &r) { r.PrintBarcode(69, "ABC", -5, 0, 7, Align::Center); }, false},
        HostileCase{
            "BarcodeHugeModules",
            [](R &r) { r.PrintBarcode(69, "ABCDEFGHIJ", INT_MAX, INT_MAX, 0, Align::Left); }, true},
        HostileCase{"QrUnknownErrorCorrection", [](R &r) { r.PrintQr("AB", 3, 'X', Align::Left); },
                    true},
        HostileCase{"QrModuleOutOfRange", [](R &r) { r.PrintQr("AB", -3, 'L', Align::Left); },
                    false},
        HostileCase{"QrEmpty", [](R &r) { r.PrintQr("", 3, 'L', Align::Left); }, true},
        HostileCase{"TextMultipliersOutOfRange",
                    [](R &r) { r.PrintText(u"Wide", Multipliers(0, INT_MAX)); }, false},
        HostileCase{"LoneSurrogateAndControls",
                    [](R &r) {
                        // 0xD800 is the first half of a surrogate pair, and no second half follows
                        // it.
                        r.PrintText(std::u16string(u"\xD800\x01\x1B\x7F"), {});
                        r.LineFeed();
                    },
                    false},
        HostileCase{"NegativeFeed", [](R &r) { r.FeedDots(INT_MIN); }, false},
        HostileCase{"LineSpacingNegative",
                    [](R &r) {
                        r.SetLineSpacing(INT_MIN);
                        // The spacing matters only when paper is fed, so the case feeds a line.
                        r.LineFeed();
                    },
                    false},
        HostileCase{"LineSpacingHuge",
                    [](R &r) {
                        r.SetLineSpacing(INT_MAX);
                        r.LineFeed();
                    },
                    false},
        HostileCase{"NegativeBitImageSize",
                    [](R &r) { r.AddBitImage(-8, -1, {0xFF}, 1, 1, Align::Left); }, false},
        HostileCase{"BitImageWiderThanItsData",
                    [](R &r) { r.AddBitImage(INT_MAX, 24, {0xFF}, INT_MAX, 1, Align::Left); },
                    true},
        HostileCase{"BitImageTallerThanAPage",
                    [](R &r) {
                        // Eight dots are one byte a row, so 40000 bytes fill all 40000 rows: the
                        // data is complete, and only the height and its scale are extreme.
                        r.AddBitImage(8, 40000, std::vector<uint8_t>(40000, 0xFF), 1, INT_MAX,
                                      Align::Center);
                    },
                    false},
        HostileCase{"BitImagesPastTheLineEnd",
                    [](R &r) {
                        // No line feed comes between the images: 100 of them ask for 6400 dots on
                        // one line, and 576-dot paper holds nine.
                        for (int i = 0; i < 100; ++i) {
                            r.AddBitImage(64, 8, std::vector<uint8_t>(64, 0xFF), 1, 1, Align::Left);
                        }
                    },
                    true},
        HostileCase{"PrintWidthZero", [](R &r) { r.SetPrintWidth(0); }, true},
        HostileCase{"PrintWidthHuge", [](R &r) { r.SetPrintWidth(INT_MAX); }, true}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
