// The paper's calls kept while the printer's state is held: drawn later, each comes with
// the very arguments it was made with, in the order made, whatever was kept beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/virtual-printer/DeferredSink.h"

namespace vprinter {
namespace {

// A fixed mix of paper calls is played twice, once straight into a RecordingSink and once through
// a DeferredSink that is drawn onto another RecordingSink later. RecordingSink writes each call as
// one line of text, with the Describe helpers spelling out styles and bytes, so comparing two
// lists of strings checks both arguments and order. MakeCalls takes a round number that alters
// some arguments, which keeps calls made before a hand-over apart from those made after it.
std::string Describe(const TextStyle &s) {
    return std::to_string(s.fontB) + std::to_string(s.widthMultiplier) + "x" +
           std::to_string(s.heightMultiplier) + std::to_string(s.emphasized) +
           std::to_string(s.underline) + std::to_string(static_cast<int>(s.align));
}

// Decimal numbers, each closed by a comma, so that the bytes 1, 2 read "1,2," and cannot be taken
// for 12.
std::string Describe(const std::vector<uint8_t> &bytes) {
    std::string out;
    for (const uint8_t b : bytes) {
        out += std::to_string(b) + ",";
    }
    return out;
}

// Every call as a line of text with all its arguments.
class RecordingSink : public PrintSink {
  public:
    // The code units are written as numbers, so halves of surrogate pairs and the unit FFFF are
    // compared as they are, with no conversion that could alter them.
    void PrintText(std::u16string_view text, const TextStyle &style) override {
        std::string units;
        for (const char16_t unit : text) {
            units += std::to_string(static_cast<int>(unit)) + ",";
        }
        calls.push_back("text " + units + " " + Describe(style));
    }
    void LineFeed() override { calls.push_back("lf"); }
    void SetLineSpacing(int dots) override { calls.push_back("spacing " + std::to_string(dots)); }
    void DiscardLine() override { calls.push_back("discard"); }
    void FeedDots(int dots) override { calls.push_back("feed " + std::to_string(dots)); }
    void SetPrintWidth(int dots) override { calls.push_back("width " + std::to_string(dots)); }
    void PrintRaster(int widthDots, int heightDots, const std::vector<uint8_t> &rows, int scaleX,
                     int scaleY, Align align) override {
        calls.push_back("raster " + std::to_string(widthDots) + " " + std::to_string(heightDots) +
                        " " + Describe(rows) + std::to_string(scaleX) + std::to_string(scaleY) +
                        std::to_string(static_cast<int>(align)));
    }
    void AddBitImage(int widthDots, int heightDots, const std::vector<uint8_t> &rows, int scaleX,
                     int scaleY, Align align) override {
        calls.push_back("band " + std::to_string(widthDots) + " " + std::to_string(heightDots) +
                        " " + Describe(rows) + std::to_string(scaleX) + std::to_string(scaleY) +
                        std::to_string(static_cast<int>(align)));
    }
    void PrintBarcode(int type, std::string_view data, int heightDots, int moduleWidth, int hri,
                      Align align) override {
        calls.push_back("barcode " + std::to_string(type) + " " + std::string(data) + " " +
                        std::to_string(heightDots) + std::to_string(moduleWidth) +
                        std::to_string(hri) + std::to_string(static_cast<int>(align)));
    }
    void PrintQr(std::string_view data, int moduleSize, char ecc, Align align) override {
        calls.push_back("qr " + std::string(data) + " " + std::to_string(moduleSize) + ecc +
                        std::to_string(static_cast<int>(align)));
    }
    // The code page stands for the whole state here; MakeCalls gives it another value in each
    // round.
    void PrintSelfTest(const PrinterState &state) override {
        calls.push_back("selftest " + std::to_string(state.codePage));
    }
    void Cut() override { calls.push_back("cut"); }
    void EndOfJob() override { calls.push_back("end"); }

    std::vector<std::string> calls;
};

// Texts of odd and even lengths, empty and with a surrogate pair, in styles that change
// and stay, in between every other kind of call.
void MakeCalls(PrintSink &sink, int round) {
    TextStyle same;
    same.emphasized = true;
    same.align = Align::Center;
    // The same style comes back at the very end, after several others, so a style remembered from
    // an earlier text has to be told from the current one.
    sink.PrintText(u"first", same);
    TextStyle style;
    style.fontB = true;
    style.widthMultiplier = 3 + round;
    // A negative height is no useful size, but it has to come back as it went in, neither clamped
    // nor turned unsigned.
    style.heightMultiplier = -2;
    style.underline = true;
    style.align = Align::Right;
    sink.PrintText(u"abc", style);
    sink.PrintText(u"", TextStyle{});
    sink.SetLineSpacing(-7);
    // Four code units: two for the surrogate pair, then the tab and the Z.
    sink.PrintText(u"\U0001F600\tZ", style);
    sink.LineFeed();
    // Nine dots need two bytes a row, so two rows make the four bytes given.
    sink.PrintRaster(9, 2, {0xFF, 0x80, 0x01, 0x00}, 2, 3, Align::Center);
    sink.PrintText(u"de", TextStyle{});
    sink.FeedDots(300 + round);
    sink.AddBitImage(8, 24, {1, 2, 3}, 1, 2, Align::Left);
    sink.DiscardLine();
    // The length 5 keeps the NUL inside the data. The literal is in two parts because \0 followed
    // directly by 34 would be read as one octal escape.
    sink.PrintBarcode(73,
                      std::string("12\0"
                                  "34",
                                  5),
                      80, 3, 2, Align::Right);
    sink.SetPrintWidth(2147483647);
    sink.PrintQr("https://example.invalid/q", 6, 'H', Align::Center);
    // This state is gone when MakeCalls returns, before the deferred calls are drawn, so what the
    // self-test needs from it has to be kept by value.
    PrinterState state;
    state.codePage = 16 + round;
    sink.PrintSelfTest(state);
    sink.PrintText(std::u16string(1001, u'\xFFFF'), style);
    sink.PrintText(u"x", style);
    sink.Cut();
    sink.PrintText(u"last", same);
    sink.EndOfJob();
}

TEST(DeferredSink, DrawsEveryCallWithItsArgumentsInOrder) {
    RecordingSink direct;
    MakeCalls(direct, 0);
    MakeCalls(direct, 1);

    DeferredSink deferred;
    EXPECT_TRUE(deferred.empty());
    MakeCalls(deferred, 0);
    EXPECT_FALSE(deferred.empty());
    // Take hands over the calls kept so far and leaves the sink empty but usable, so round 1 can
    // be kept in it next.
    DeferredSink taken = deferred.Take();
    EXPECT_TRUE(deferred.empty());
    // Kept after a hand-over, and drawn after what was handed over.
    MakeCalls(deferred, 1);
    RecordingSink later;
    // The part taken holds round 0 and is drawn first, which gives the same order as the direct
    // sink saw.
    taken.DrawOnto(later);
    deferred.DrawOnto(later);
    EXPECT_EQ(later.calls, direct.calls);
    EXPECT_TRUE(deferred.empty());

    // Drawn once: what was drawn is forgotten.
    RecordingSink again;
    deferred.DrawOnto(again);
    taken.DrawOnto(again);
    EXPECT_TRUE(again.calls.empty());
}

}  // namespace
}  // namespace vprinter
