#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/virtual-printer/Bytes.h"
#include "tools/virtual-printer/PrintSink.h"
#include "tools/virtual-printer/PrinterState.h"

namespace vprinter {

// The largest command the interpreter takes in; a longer declared length is treated as
// a malformed head.
inline constexpr size_t kMaxCommandBytes = 16u << 20;

// A run of NUL bytes is taken in pieces of at most this many bytes.
inline constexpr size_t kMaxNulRun = 4096;

// What the commands of one stream act on, besides the printer's state.
struct Context {
    Context(PrinterState &printerState, PrintSink *printSink)
        : state(printerState), sink(printSink) {}

    PrinterState &state;
    PrintSink *sink;
    TextStyle style;
    int barcodeHeight = 162;
    int barcodeModuleWidth = 3;
    int hriPosition = 0;
    std::vector<uint8_t> reply;  // the answer to the sender, in order
    bool stateChanged = false;
    bool printed = false;  // something reached the paper since the job began
};

// A complete command as received: prefix, then what its shape consumed.
struct Command {
    std::span<const uint8_t> bytes;
    size_t prefixLength = 0;

    uint8_t arg(size_t i) const { return bytes[prefixLength + i]; }
    std::span<const uint8_t> body() const { return bytes.subspan(prefixLength); }
};

enum class ExtentKind { Complete, NeedMore, Malformed };

struct Extent {
    ExtentKind kind = ExtentKind::NeedMore;
    size_t length = 0;         // bytes the command (or its malformed head) takes
    const char *problem = "";  // why it is malformed
};

enum class ShapeKind {
    Fixed,       // args bytes, then the literal tail
    Counted,     // args bytes, a little-endian count of countBytes bytes, then count bytes
    Terminated,  // args bytes, then texts, each ended by the terminator
    Custom,      // measured by its own function
};

struct Shape {
    ShapeKind kind = ShapeKind::Fixed;
    int args = 0;
    ByteString tail;
    int countBytes = 0;
    ByteString terminator;
    int texts = 1;
    size_t maxText = 0;
    // final: nothing more will arrive before the stream is flushed.
    Extent (*measure)(std::span<const uint8_t> afterPrefix, size_t prefixLength,
                      bool final) = nullptr;
};

// What a command's log line says after its bytes: a fixed text as it stands in the table
// (most commands), or one built from the command's values.
class Meaning {
  public:
    // A text of the program's own (a literal), kept as a view.
    template <size_t N>
    Meaning(const char (&fixed)[N])
        : fixed_(fixed, N - 1) {}  // NOLINT(google-explicit-constructor)
    // A handler's own buffer goes when it returns: it must be built into a string.
    template <size_t N>
    Meaning(char (&buffer)[N]) = delete;
    Meaning(std::string built)  // NOLINT(google-explicit-constructor)
        : built_(std::move(built)) {}

    std::string_view view() const { return fixed_.data() != nullptr ? fixed_ : built_; }

  private:
    std::string_view fixed_;
    std::string built_;
};

using Handler = Meaning (*)(Context &context, const Command &command);

struct CommandRow {
    ByteString prefix;
    const char *name;
    Shape shape;
    Handler handle;
};

// Every command the printer knows, by prefix; the longest matching prefix wins.
std::span<const CommandRow> CommandRows();

// How many bytes the row's command takes in data (which begins with its prefix); final
// when nothing more will arrive before the stream is flushed.
Extent Measure(const CommandRow &row, std::span<const uint8_t> data, bool final);

// Prints a run of text bytes (all 20 or above) with the context's style.
void PrintTextRun(Context &context, std::span<const uint8_t> text);

}  // namespace vprinter
