// The virtual printer's stream interpreter, logging as it does for --out but drawing
// nothing: zeros fed one byte at a time (as a slow serial link hands them over) against
// their baseline, the same zeros fed in one piece; and a stream of text receipts.
#include "tools/virtual-printer/Interpreter.h"
#include "tools/virtual-printer/OutputFolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// What --out does with each entry, short of writing it.
size_t FormattedBytes(const vprinter::LogEntry &entry) {
    return vprinter::OutputFolder::FormatLogLine(entry).size();
}

void Interpret(benchmark::State &state, const std::vector<uint8_t> &stream, size_t piece) {
    size_t logged = 0;
    for (auto _ : state) {
        vprinter::PrinterState printer;
        vprinter::StreamInterpreter interpreter(
            printer, nullptr,
            [&](const vprinter::LogEntry &entry) { logged += FormattedBytes(entry); });
        for (size_t at = 0; at < stream.size(); at += piece) {
            interpreter.Feed(
                std::span<const uint8_t>(stream).subspan(at, std::min(piece, stream.size() - at)));
        }
        interpreter.Flush();
    }
    benchmark::DoNotOptimize(logged);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

const std::vector<uint8_t> kZeros(1 << 20, 0);

void ZerosOneByteAtATime(benchmark::State &state) {
    Interpret(state, kZeros, 1);
    state.SetLabel("baseline ZerosInOnePiece");
}

void ZerosInOnePiece(benchmark::State &state) {
    Interpret(state, kZeros, kZeros.size());
    state.SetLabel("the baseline");
}

// ESC @, a title, 30 lines of text in code page 860 and a cut, 1579 bytes a receipt.
std::vector<uint8_t> ReceiptStream(size_t size) {
    using namespace std::string_literals;
    std::string receipt =
        "\x1b@\x1b"
        "a\x01\x1b!\x30"
        "CUPOM\n\x1b!\x00\x1b"
        "a\x00"s;
    for (int line = 0; line < 30; ++line) {
        receipt += "Quvra Inform\xa0tica, sua melhor op\x87\x84o  12345 R$ 10,00\n";
    }
    receipt += std::string("\x1dVB\x00", 4);
    std::vector<uint8_t> stream;
    while (stream.size() < size) {
        stream.insert(stream.end(), receipt.begin(), receipt.end());
    }
    stream.resize(size);
    return stream;
}

void TextReceiptsIn64KiBReads(benchmark::State &state) {
    static const std::vector<uint8_t> stream = ReceiptStream(16 << 20);
    Interpret(state, stream, 65536);
}

}  // namespace

BENCHMARK(ZerosOneByteAtATime)->Unit(benchmark::kMillisecond);
BENCHMARK(ZerosInOnePiece)->Unit(benchmark::kMillisecond);
BENCHMARK(TextReceiptsIn64KiBReads)->Unit(benchmark::kMillisecond);
