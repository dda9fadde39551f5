#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/virtual-printer/Interpreter.h"
#include "tools/virtual-printer/PrintSink.h"
#include "tools/virtual-printer/PrinterState.h"

namespace vprinter::test {

// "1D 56 42 00" to bytes; blanks are optional.
std::vector<uint8_t> Hex(std::string_view text);
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts);
std::vector<uint8_t> Repeat(uint8_t byte, size_t count);

// Connects to the dotted ADDRESS and PORT over TCP and sends BYTES whole; returns the
// connection, for the caller to close, or -1 when either fails.
int ConnectAndSend(const std::string &address, int port, std::string_view bytes);

// Every sink call as one line, for checking what reached the paper.
class RecordingSink : public PrintSink {
  public:
    void PrintText(std::u16string_view text, const TextStyle &style) override;
    void LineFeed() override { calls.push_back("LineFeed"); }
    void SetLineSpacing(int dots) override {
        calls.push_back("SetLineSpacing " + std::to_string(dots));
    }
    void FeedDots(int dots) override { calls.push_back("FeedDots " + std::to_string(dots)); }
    void SetPrintWidth(int dots) override {
        calls.push_back("SetPrintWidth " + std::to_string(dots));
    }
    void PrintRaster(int widthDots, int heightDots, const std::vector<uint8_t> &rows, int scaleX,
                     int scaleY, Align align) override;
    void AddBitImage(int widthDots, int heightDots, const std::vector<uint8_t> &rows, int scaleX,
                     int scaleY, Align align) override;
    void PrintBarcode(int type, std::string_view data, int heightDots, int moduleWidth, int hri,
                      Align align) override;
    void PrintQr(std::string_view data, int moduleSize, char ecc, Align align) override;
    void PrintSelfTest(const PrinterState &state) override;
    void Cut() override { calls.push_back("Cut"); }
    void EndOfJob() override { calls.push_back("EndOfJob"); }

    std::vector<std::string> calls;
    std::vector<uint8_t> lastRaster;  // the rows of the last picture, raster or bit image
};

// Feeds bytes to a fresh interpreter over state and collects the log meanings.
struct Decoded {
    std::vector<std::string> meanings;
    std::vector<uint64_t> offsets;
    std::vector<uint8_t> reply;
};
Decoded Decode(PrinterState &state, const std::vector<uint8_t> &bytes, PrintSink *sink = nullptr,
               bool flush = true);

}  // namespace vprinter::test
