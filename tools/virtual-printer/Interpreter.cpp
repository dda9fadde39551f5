#include "tools/virtual-printer/Interpreter.h"

#include "tools/virtual-printer/Bytes.h"
#include "tools/virtual-printer/CodePages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace vprinter {

namespace {

constexpr uint8_t kFirstTextByte = 0x20;
// A text run without any control byte is printed in pieces of about this many bytes, so
// that an endless line never piles up in memory.
constexpr size_t kMaxTextRun = 4096;
constexpr uint8_t kFirstGbkLeadByte = 0x81;

struct Match {
    const CommandRow *row = nullptr;
    bool needMore = false;  // a longer prefix may still match once more bytes arrive
};

// The rows by the first byte of their prefix, in table order: a control byte is
// compared only with the commands it can begin.
using RowIndex = std::array<std::vector<const CommandRow *>, 256>;

const RowIndex &RowsByFirstByte() {
    static const RowIndex index = [] {
        RowIndex rows;
        for (const CommandRow &row : CommandRows()) {
            rows[row.prefix[0]].push_back(&row);
        }
        return rows;
    }();
    return index;
}

// The control bytes that are whole commands by themselves (LF, CR, HT, ...): no other row
// begins with them and they take nothing more, so they need neither search nor measure.
const std::array<const CommandRow *, 256> &LoneByteCommands() {
    static const std::array<const CommandRow *, 256> lone = [] {
        std::array<const CommandRow *, 256> commands{};
        for (size_t b = 0; b < commands.size(); ++b) {
            const auto &rows = RowsByFirstByte()[b];
            if (rows.size() == 1 && rows[0]->prefix.size() == 1 &&
                rows[0]->shape.kind == ShapeKind::Fixed && rows[0]->shape.args == 0 &&
                rows[0]->shape.tail.size() == 0) {
                commands[b] = rows[0];
            }
        }
        return commands;
    }();
    return lone;
}

Match FindRow(std::span<const uint8_t> data) {
    Match match;
    for (const CommandRow *candidate : RowsByFirstByte()[data[0]]) {
        const CommandRow &row = *candidate;
        const size_t compared = std::min(data.size(), row.prefix.size());
        // The first byte chose the row; a prefix is a few bytes, compared in place.
        size_t same = 1;
        while (same < compared && data[same] == row.prefix[same]) {
            ++same;
        }
        if (same < compared) {
            continue;
        }
        if (compared < row.prefix.size()) {
            match.needMore = true;
        } else if (match.row == nullptr || row.prefix.size() > match.row->prefix.size()) {
            match.row = &row;
        }
    }
    return match;
}

const char *FamilyName(uint8_t b) {
    switch (b) {
        case kEsc:
            return "ESC";
        case kGs:
            return "GS";
        case kFs:
            return "FS";
        case kDle:
            return "DLE";
        default:
            return nullptr;
    }
}

// The bytes before the first control byte (below 20) of DATA, a word at a time.
size_t TextRunLength(std::span<const uint8_t> data) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighs = 0x8080808080808080;
    size_t at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (data.size() - at >= sizeof(uint64_t)) {
            uint64_t word = 0;
            std::memcpy(&word, data.data() + at, sizeof word);
            // The high bit of each byte below 20; a borrow may mark a byte after a marked
            // one, never before it, so the first mark is exact.
            const uint64_t controls = (word - kOnes * kFirstTextByte) & ~word & kHighs;
            if (controls != 0) {
                return at + static_cast<size_t>(std::countr_zero(controls)) / 8;
            }
            at += sizeof word;
        }
    }
    while (at < data.size() && data[at] >= kFirstTextByte) {
        ++at;
    }
    return at;
}

bool IsVendorFamily(std::span<const uint8_t> data) {
    return data.size() >= 4 && data[0] == kUs && data[1] == kEsc && data[2] == kUs;
}

}  // namespace

void AppendMeaning(std::string &out, const LogEntry &entry) {
    if (entry.textHost == 0) {
        out += entry.meaning;
    } else {
        AppendTextMeaning(out, entry.textHost, AsText(entry.bytes));
    }
}

void AppendTextMeaning(std::string &out, int host, std::string_view bytes) {
    out += "text ";
    AppendQuotedPrinterText(out, host, bytes);
}

std::string MeaningOf(const LogEntry &entry) {
    std::string meaning;
    AppendMeaning(meaning, entry);
    return meaning;
}

StreamInterpreter::StreamInterpreter(PrinterState &state, PrintSink *sink, LogFunction log)
    : context_{state, sink}, log_(std::move(log)) {}

std::vector<uint8_t> StreamInterpreter::Feed(std::span<const uint8_t> bytes) {
    // A run of zeros that waits for its end is all that is pending (nothing else waits
    // with a zero first); more zeros that leave it short of a whole piece change
    // nothing, so they are not measured again from the start of the run.
    const bool zerosWaiting = !pending_.empty() && pending_.front() == kNul;
    received_ += bytes.size();
    if (pending_.empty()) {
        // Interpreted where the bytes lie; only what waits for more is kept.
        const size_t done = Process(bytes, false);
        pending_.assign(bytes.begin() + static_cast<ptrdiff_t>(done), bytes.end());
        return std::exchange(context_.reply, {});
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    if (zerosWaiting && pending_.size() < kMaxNulRun &&
        std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == kNul; })) {
        return {};
    }
    ProcessPending(false);
    return std::exchange(context_.reply, {});
}

void StreamInterpreter::Flush() {
    ProcessPending(true);
    FlushText();
    if (!pending_.empty()) {
        Log(pendingOffset_, pending_, "truncated command, dropped");
        pendingOffset_ += pending_.size();
        pending_.clear();
    }
    if (context_.printed) {
        if (context_.sink != nullptr) {
            context_.sink->EndOfJob();
        }
        context_.printed = false;
    }
    context_.reply.clear();
}

bool StreamInterpreter::TakeStateChanged() {
    return std::exchange(context_.stateChanged, false);
}

bool StreamInterpreter::HasPending() const {
    return !pending_.empty() || !text_.empty() || context_.printed;
}

void StreamInterpreter::Log(uint64_t offset, std::span<const uint8_t> bytes,
                            std::string_view meaning) {
    if (log_) {
        log_(LogEntry{offset, bytes, meaning});
    }
}

void StreamInterpreter::Handle(const CommandRow &row, uint64_t offset,
                               std::span<const uint8_t> bytes) {
    const Meaning meaning = row.handle(context_, Command{bytes, row.prefix.size()});
    Log(offset, bytes, meaning.view());
}

void StreamInterpreter::LogText(uint64_t offset, std::span<const uint8_t> text) {
    PrintTextRun(context_, text);
    if (log_) {
        log_(LogEntry{offset, text, {}, PrinterTextHost(context_.state)});
    }
}

void StreamInterpreter::FlushText() {
    if (text_.empty()) {
        return;
    }
    LogText(textOffset_, text_);
    text_.clear();
}

void StreamInterpreter::SplitLongText() {
    while (text_.size() > kMaxTextRun) {
        // Never between the two bytes of a Chinese character.
        size_t split = 0;
        while (split < kMaxTextRun) {
            split += context_.state.chineseMode && text_[split] >= kFirstGbkLeadByte ? 2 : 1;
        }
        const std::vector<uint8_t> piece(text_.begin(),
                                         text_.begin() + static_cast<ptrdiff_t>(split));
        LogText(textOffset_, piece);
        text_.erase(text_.begin(), text_.begin() + static_cast<ptrdiff_t>(split));
        textOffset_ += split;
    }
}

void StreamInterpreter::ProcessPending(bool final) {
    const size_t done = Process(pending_, final);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(done));
}

size_t StreamInterpreter::Process(std::span<const uint8_t> all, bool final) {
    size_t pos = 0;
    while (pos < all.size()) {
        const auto data = all.subspan(pos);
        const uint64_t offset = pendingOffset_ + pos;
        if (data[0] >= kFirstTextByte) {
            const size_t run = TextRunLength(data);
            const auto end = data.begin() + static_cast<ptrdiff_t>(run);
            if (text_.empty() && end != data.end() && run <= kMaxTextRun) {
                // A whole run, its end in sight: printed where it lies.
                LogText(offset, data.first(run));
                pos += run;
                continue;
            }
            if (text_.empty()) {
                textOffset_ = offset;
            }
            text_.insert(text_.end(), data.begin(), end);
            pos += run;
            SplitLongText();
            continue;
        }
        FlushText();
        if (const CommandRow *lone = LoneByteCommands()[data[0]]; lone != nullptr) {
            Handle(*lone, offset, data.first(1));
            ++pos;
            continue;
        }
        const Match match = FindRow(data);
        if (match.needMore && !final) {
            break;
        }
        if (match.row == nullptr) {
            // Unknown: an unknown function of a known family costs its two (vendor: four)
            // bytes, any other control byte just itself.
            size_t skip = 1;
            std::string meaning = "unknown byte, skipped";
            if (IsVendorFamily(data)) {
                skip = 4;
                meaning = "unknown vendor command, skipped";
            } else if (const char *family = FamilyName(data[0]); family != nullptr) {
                if (data.size() < 2) {
                    if (!final) {
                        break;
                    }
                } else {
                    skip = 2;
                    meaning = std::string("unknown ") + family + " command, skipped";
                }
            }
            Log(offset, data.first(skip), meaning);
            pos += skip;
            continue;
        }
        const Extent extent = Measure(*match.row, data, final);
        if (extent.kind == ExtentKind::NeedMore) {
            break;
        }
        const auto bytes = data.first(extent.length);
        if (extent.kind == ExtentKind::Malformed) {
            Log(offset, bytes,
                std::string("malformed ") + match.row->name + ": " + extent.problem + ", skipped");
        } else {
            Handle(*match.row, offset, bytes);
        }
        pos += extent.length;
    }
    pendingOffset_ += pos;
    return pos;
}

}  // namespace vprinter
