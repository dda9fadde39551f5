#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/virtual-printer/PrintSink.h"
#include "tools/virtual-printer/PrinterState.h"

namespace vprinter {

// Takes the paper's calls while the interpreter holds the printer's state and keeps them,
// with copies of what they were given, until DrawOnto hands them in order to the sink that
// draws: drawing a receipt then never keeps the state from the status port and the
// discovery answers.
class DeferredSink : public PrintSink {
  public:
    void PrintText(std::u16string_view text, const TextStyle &style) override;
    void LineFeed() override;
    void SetLineSpacing(int dots) override;
    void DiscardLine() override;
    void FeedDots(int dots) override;
    void SetPrintWidth(int dots) override;
    void PrintRaster(int widthDots, int heightDots, const std::vector<uint8_t> &rows, int scaleX,
                     int scaleY, Align align) override;
    void AddBitImage(int widthDots, int heightDots, const std::vector<uint8_t> &rows, int scaleX,
                     int scaleY, Align align) override;
    void PrintBarcode(int type, std::string_view data, int heightDots, int moduleWidth, int hri,
                      Align align) override;
    void PrintQr(std::string_view data, int moduleSize, char ecc, Align align) override;
    void PrintSelfTest(const PrinterState &state) override;
    void Cut() override;
    void EndOfJob() override;

    bool empty() const { return calls_.empty(); }
    // Makes the calls kept so far on sink, in the order they came, and forgets them.
    void DrawOnto(PrintSink &sink);
    // The calls kept so far, to be drawn elsewhere; this one keeps none.
    DeferredSink Take();

  private:
    // The calls that come by the thousand a second; the rest are kept as functions.
    enum class Call : uint8_t {
        // The style of the texts that follow, kept once for all of them.
        TextStyle,
        PrintText,
        LineFeed,
        SetLineSpacing,
        DiscardLine,
        FeedDots,
        SetPrintWidth,
        Cut,
        EndOfJob,
        Other,
    };

    void Put(Call call) { calls_.push_back(static_cast<uint8_t>(call)); }
    template <typename Value>
    void PutValue(const Value &value);
    template <typename Value>
    static Value ValueAt(const uint8_t *&at);
    void PutOther(std::function<void(PrintSink &)> call);

    // Each call its kind, then its arguments packed after it: a text's characters on a
    // two-byte boundary. A call takes a few bytes more than its text.
    std::vector<uint8_t> calls_;
    // The style last kept in calls_, if any.
    TextStyle style_;
    bool styleKept_ = false;
    // Pictures, symbols and the self-test page, in the order of their Other calls.
    std::vector<std::function<void(PrintSink &)>> others_;
};

}  // namespace vprinter
