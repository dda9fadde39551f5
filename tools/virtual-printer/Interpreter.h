#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/virtual-printer/CommandTable.h"
#include "tools/virtual-printer/PrintSink.h"
#include "tools/virtual-printer/PrinterState.h"

namespace vprinter {

// One decoded command (or text run, or skipped byte) of a stream.
struct LogEntry {
    uint64_t offset = 0;  // of its first byte in the stream
    std::span<const uint8_t> bytes;
    std::string_view meaning;  // valid while the log function runs
    // A text run's host code page (zero for anything else): its meaning is its characters
    // quoted, which AppendMeaning works out where the line is shown, off the reading thread.
    int textHost = 0;
};

// The meaning of ENTRY as its log line shows it.
void AppendMeaning(std::string &out, const LogEntry &entry);
std::string MeaningOf(const LogEntry &entry);
// A text run's meaning: "text " and the run's BYTES, of host code page HOST, quoted.
void AppendTextMeaning(std::string &out, int host, std::string_view bytes);
// The most a text run of that many bytes takes as its meaning, and on the way (a quoted
// byte takes at most four, as \xNN, and the quotes two).
constexpr size_t TextMeaningRoom(size_t bytes) {
    return sizeof "text " - 1 + bytes * 4 + 2;
}

// Interprets one byte stream (a print port, a pty, a device file) against the printer's
// state: every complete command is acted on and logged the moment its last byte
// arrives; an incomplete one waits for the next bytes. Nothing is read beyond what was
// fed, and every malformed command costs only its own bytes.
class StreamInterpreter {
  public:
    using LogFunction = std::function<void(const LogEntry &)>;

    StreamInterpreter(PrinterState &state, PrintSink *sink, LogFunction log);

    // Returns the bytes the printer answers with (status replies), in order.
    std::vector<uint8_t> Feed(std::span<const uint8_t> bytes);

    // The stream has gone quiet: pending text is printed, an unfinished command is logged
    // as truncated and dropped, and the sink ends the job when something was printed.
    void Flush();

    // True when a command has changed the state since the last call.
    bool TakeStateChanged();
    // True while bytes wait for the rest of their command or for the end of a text run,
    // or something printed waits for the end of its job.
    bool HasPending() const;
    uint64_t Received() const { return received_; }

  private:
    // Interprets what is complete in ALL (the pending bytes, or the bytes fed when none
    // were pending); returns how many bytes it took.
    size_t Process(std::span<const uint8_t> all, bool final);
    void ProcessPending(bool final);
    void FlushText();
    void SplitLongText();
    void LogText(uint64_t offset, std::span<const uint8_t> text);
    // Acts on a complete command of ROW and logs it.
    void Handle(const CommandRow &row, uint64_t offset, std::span<const uint8_t> bytes);
    void Log(uint64_t offset, std::span<const uint8_t> bytes, std::string_view meaning);

    Context context_;
    LogFunction log_;
    std::vector<uint8_t> pending_;
    uint64_t pendingOffset_ = 0;
    std::vector<uint8_t> text_;
    uint64_t textOffset_ = 0;
    uint64_t received_ = 0;
};

}  // namespace vprinter
