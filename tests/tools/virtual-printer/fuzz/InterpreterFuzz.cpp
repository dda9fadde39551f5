// libFuzzer target: any byte stream, whole or cut into pieces, is interpreted without a
// crash, an over-read or a hang, decodes the same however it is cut, and hands the paper
// only pictures whose bytes match their size.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/virtual-printer/Interpreter.h"
#include "tools/virtual-printer/StateJson.h"

namespace {

// Checks the ranges and sizes of what the interpreter hands the paper, and traps as soon as one is
// wrong. It draws nothing; the text, bar code and QR calls only add lengths to touched_.
class CheckingSink : public vprinter::PrintSink {
  public:
    void PrintText(std::u16string_view text, const vprinter::TextStyle &) override {
        touched_ += text.size();
    }
    void LineFeed() override {}
    void SetLineSpacing(int dots) override { Require(dots >= 0 && dots <= 255); }
    void FeedDots(int dots) override { Require(dots >= 0); }
    void SetPrintWidth(int dots) override { Require(dots >= 0); }
    void PrintRaster(int widthDots, int heightDots, const std::vector<uint8_t> &rows, int scaleX,
                     int scaleY, vprinter::Align) override {
        CheckPicture(widthDots, heightDots, rows, scaleX, scaleY);
    }
    void AddBitImage(int widthDots, int heightDots, const std::vector<uint8_t> &rows, int scaleX,
                     int scaleY, vprinter::Align) override {
        CheckPicture(widthDots, heightDots, rows, scaleX, scaleY);
    }
    void PrintBarcode(int, std::string_view data, int, int, int, vprinter::Align) override {
        touched_ += data.size();
    }
    void PrintQr(std::string_view data, int moduleSize, char, vprinter::Align) override {
        Require(moduleSize >= 1 && moduleSize <= 16);
        touched_ += data.size();
    }
    // The page's content is not checked. Turning the state into JSON runs that code on whatever
    // state the stream has left behind.
    void PrintSelfTest(const vprinter::PrinterState &state) override {
        touched_ += vprinter::StateToJson(state).size();
    }
    void Cut() override {}
    void EndOfJob() override {}

  private:
    void CheckPicture(int widthDots, int heightDots, const std::vector<uint8_t> &rows, int scaleX,
                      int scaleY) {
        // This check comes first because a negative size cast to size_t below would turn into a
        // huge one.
        Require(widthDots >= 0 && heightDots >= 0 && scaleX >= 1 && scaleY >= 1);
        // Each row is padded to whole bytes: 385 dots take (385 + 7) / 8 = 49 bytes, so 30 rows
        // must bring 1470. The casts make the product a size_t instead of an int.
        Require(rows.size() ==
                static_cast<size_t>((widthDots + 7) / 8) * static_cast<size_t>(heightDots));
        // Adding up the bytes makes each one actually be read, not just counted.
        for (uint8_t b : rows) {
            touched_ += b;
        }
    }
    static void Require(bool condition) {
        if (!condition) {
            __builtin_trap();
        }
    }
    size_t touched_ = 0;
};

// Runs one stream through a fresh state, sink and interpreter, so nothing carries over between the
// two runs that are compared. Each log line holds offset, byte count and meaning, so a command
// split differently shows up even if its meaning is the same. The piece must be at least 1, or the
// loop would never advance.
std::vector<std::string> Interpret(std::span<const uint8_t> bytes, size_t piece) {
    vprinter::PrinterState state;
    CheckingSink sink;
    std::vector<std::string> log;
    vprinter::StreamInterpreter interpreter(state, &sink, [&](const vprinter::LogEntry &entry) {
        log.push_back(std::to_string(entry.offset) + " " + std::to_string(entry.bytes.size()) +
                      " " + vprinter::MeaningOf(entry));
    });
    for (size_t pos = 0; pos < bytes.size(); pos += piece) {
        // The last piece may be shorter: 10 bytes in pieces of 4 go in as 4, 4 and 2.
        interpreter.Feed(bytes.subspan(pos, std::min(piece, bytes.size() - pos)));
    }
    interpreter.Flush();
    return log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte chooses how the rest is cut into sends.
    const size_t piece = 1 + data[0] % 17;
    const std::span<const uint8_t> stream(data + 1, size - 1);
    // A piece of size() + 1 sends the whole stream in one Feed and stays above zero for an empty
    // stream. The other run uses 1 to 17 bytes: a first byte of 20 gives 1 + 20 % 17 = 4.
    if (Interpret(stream, stream.size() + 1) != Interpret(stream, piece)) {
        __builtin_trap();
    }
    return 0;
}
