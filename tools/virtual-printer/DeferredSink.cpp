#include "tools/virtual-printer/DeferredSink.h"

#include <string>

namespace vprinter {

void DeferredSink::PrintText(std::u16string_view text, const TextStyle &style) {
    calls_.emplace_back(
        [text = std::u16string(text), style](PrintSink &sink) { sink.PrintText(text, style); });
}

void DeferredSink::LineFeed() {
    calls_.emplace_back([](PrintSink &sink) { sink.LineFeed(); });
}

void DeferredSink::SetLineSpacing(int dots) {
    calls_.emplace_back([dots](PrintSink &sink) { sink.SetLineSpacing(dots); });
}

void DeferredSink::DiscardLine() {
    calls_.emplace_back([](PrintSink &sink) { sink.DiscardLine(); });
}

void DeferredSink::FeedDots(int dots) {
    calls_.emplace_back([dots](PrintSink &sink) { sink.FeedDots(dots); });
}

void DeferredSink::SetPrintWidth(int dots) {
    calls_.emplace_back([dots](PrintSink &sink) { sink.SetPrintWidth(dots); });
}

void DeferredSink::PrintRaster(int widthDots, int heightDots, const std::vector<uint8_t> &rows,
                               int scaleX, int scaleY, Align align) {
    calls_.emplace_back([=](PrintSink &sink) {
        sink.PrintRaster(widthDots, heightDots, rows, scaleX, scaleY, align);
    });
}

void DeferredSink::AddBitImage(int widthDots, int heightDots, const std::vector<uint8_t> &rows,
                               int scaleX, int scaleY, Align align) {
    calls_.emplace_back([=](PrintSink &sink) {
        sink.AddBitImage(widthDots, heightDots, rows, scaleX, scaleY, align);
    });
}

void DeferredSink::PrintBarcode(int type, std::string_view data, int heightDots, int moduleWidth,
                                int hri, Align align) {
    calls_.emplace_back([=, data = std::string(data)](PrintSink &sink) {
        sink.PrintBarcode(type, data, heightDots, moduleWidth, hri, align);
    });
}

void DeferredSink::PrintQr(std::string_view data, int moduleSize, char ecc, Align align) {
    calls_.emplace_back([=, data = std::string(data)](PrintSink &sink) {
        sink.PrintQr(data, moduleSize, ecc, align);
    });
}

void DeferredSink::PrintSelfTest(const PrinterState &state) {
    calls_.emplace_back([state](PrintSink &sink) { sink.PrintSelfTest(state); });
}

void DeferredSink::Cut() {
    calls_.emplace_back([](PrintSink &sink) { sink.Cut(); });
}

void DeferredSink::EndOfJob() {
    calls_.emplace_back([](PrintSink &sink) { sink.EndOfJob(); });
}

void DeferredSink::DrawOnto(PrintSink &sink) {
    for (const auto &call : calls_) {
        call(sink);
    }
    calls_.clear();
}

DeferredSink DeferredSink::Take() {
    DeferredSink taken;
    taken.calls_.swap(calls_);
    return taken;
}

}  // namespace vprinter
