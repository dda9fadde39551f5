/*
 * Records print calls and replays them later, in the same order, onto another sink. Each call
 * becomes a tag in the byte buffer calls_, followed by its plain values; calls with images,
 * strings or a whole state are kept as closures in others_, with only a tag in the buffer to mark
 * their place. DrawOnto walks the buffer with the same layout, so each writer and its case there
 * must change together. Text styles are written only when they change, which ties every recording
 * to the style kept while it was made.
 */
#include "tools/virtual-printer/DeferredSink.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace vprinter {

// Appends the value's raw bytes with no alignment, which is why only trivially copyable types are
// let in.
template <typename Value>
void DeferredSink::PutValue(const Value &value) {
    static_assert(std::is_trivially_copyable_v<Value>);
    const auto *bytes = reinterpret_cast<const uint8_t *>(&value);
    calls_.insert(calls_.end(), bytes, bytes + sizeof value);
}

// Reads back what PutValue wrote and moves at past it. Value must be the very type that was
// written, or all later reads are out of step. The copy is needed because the bytes may lie at an
// address unfit for Value.
template <typename Value>
Value DeferredSink::ValueAt(const uint8_t *&at) {
    Value value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

// The tag and the closure are paired by order alone: the third Other tag belongs to the third
// entry of others_.
void DeferredSink::PutOther(std::function<void(PrintSink &)> call) {
    Put(Call::Other);
    others_.push_back(std::move(call));
}

namespace {

// A field added to TextStyle must be compared here too, or a change in it alone would not be
// recorded.
bool SameStyle(const TextStyle &a, const TextStyle &b) {
    return a.fontB == b.fontB && a.widthMultiplier == b.widthMultiplier &&
           a.heightMultiplier == b.heightMultiplier && a.emphasized == b.emphasized &&
           a.underline == b.underline && a.align == b.align;
}

}  // namespace

void DeferredSink::PrintText(std::u16string_view text, const TextStyle &style) {
    // Three texts in one style store that style once, ahead of the first.
    if (!styleKept_ || !SameStyle(style, style_)) {
        Put(Call::TextStyle);
        PutValue(style);
        style_ = style;
        styleKept_ = true;
    }
    Put(Call::PrintText);
    PutValue(text.size());
    // The characters must start at an even offset, as DrawOnto views them in place as char16_t.
    // With an 8-byte size_t, a tag at offset 100 puts the size at 101 to 108; 109 is odd, so one
    // zero goes there and the text starts at 110.
    if (calls_.size() % 2 != 0) {
        calls_.push_back(0);
    }
    const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
    calls_.insert(calls_.end(), bytes, bytes + text.size() * sizeof(char16_t));
}

void DeferredSink::LineFeed() {
    Put(Call::LineFeed);
}

void DeferredSink::SetLineSpacing(int dots) {
    Put(Call::SetLineSpacing);
    PutValue(dots);
}

void DeferredSink::DiscardLine() {
    Put(Call::DiscardLine);
}

void DeferredSink::FeedDots(int dots) {
    Put(Call::FeedDots);
    PutValue(dots);
}

void DeferredSink::SetPrintWidth(int dots) {
    Put(Call::SetPrintWidth);
    PutValue(dots);
}

void DeferredSink::PrintRaster(int widthDots, int heightDots, const std::vector<uint8_t> &rows,
                               int scaleX, int scaleY, Align align) {
    // The capture copies rows, so the caller may reuse its vector before the replay.
    PutOther([=](PrintSink &sink) {
        sink.PrintRaster(widthDots, heightDots, rows, scaleX, scaleY, align);
    });
}

void DeferredSink::AddBitImage(int widthDots, int heightDots, const std::vector<uint8_t> &rows,
                               int scaleX, int scaleY, Align align) {
    PutOther([=](PrintSink &sink) {
        sink.AddBitImage(widthDots, heightDots, rows, scaleX, scaleY, align);
    });
}

void DeferredSink::PrintBarcode(int type, std::string_view data, int heightDots, int moduleWidth,
                                int hri, Align align) {
    // Copying the string_view would keep only a pointer to the caller's characters, so the closure
    // gets a string of its own.
    PutOther([=, data = std::string(data)](PrintSink &sink) {
        sink.PrintBarcode(type, data, heightDots, moduleWidth, hri, align);
    });
}

void DeferredSink::PrintQr(std::string_view data, int moduleSize, char ecc, Align align) {
    PutOther([=, data = std::string(data)](PrintSink &sink) {
        sink.PrintQr(data, moduleSize, ecc, align);
    });
}

void DeferredSink::PrintSelfTest(const PrinterState &state) {
    // The state is copied at the time of the call; later changes to the printer do not show in the
    // replayed self test.
    PutOther([state](PrintSink &sink) { sink.PrintSelfTest(state); });
}

void DeferredSink::Cut() {
    Put(Call::Cut);
}

void DeferredSink::EndOfJob() {
    Put(Call::EndOfJob);
}

// Replays the whole recording and leaves this object empty, ready to record again. An empty
// recording makes no calls on sink.
void DeferredSink::DrawOnto(PrintSink &sink) {
    const uint8_t *const start = calls_.data();
    const uint8_t *const end = start + calls_.size();
    auto other = others_.begin();
    // This default is not drawn with: a recording's first text is always preceded by its style.
    TextStyle style;
    for (const uint8_t *at = start; at != end;) {
        switch (static_cast<Call>(*at++)) {
            case Call::TextStyle:
                style = ValueAt<TextStyle>(at);
                break;
            case Call::PrintText: {
                const auto size = ValueAt<size_t>(at);
                // Skips the padding byte PrintText put in: at offset 109 it moves on to 110, at
                // 110 it stays.
                at += (at - start) % 2;
                // The view points into calls_, so it holds only until the buffer is cleared below.
                sink.PrintText(std::u16string_view(reinterpret_cast<const char16_t *>(at), size),
                               style);
                at += size * sizeof(char16_t);
                break;
            }
            case Call::LineFeed:
                sink.LineFeed();
                break;
            case Call::SetLineSpacing:
                sink.SetLineSpacing(ValueAt<int>(at));
                break;
            case Call::DiscardLine:
                sink.DiscardLine();
                break;
            case Call::FeedDots:
                sink.FeedDots(ValueAt<int>(at));
                break;
            case Call::SetPrintWidth:
                sink.SetPrintWidth(ValueAt<int>(at));
                break;
            case Call::Cut:
                sink.Cut();
                break;
            case Call::EndOfJob:
                sink.EndOfJob();
                break;
            case Call::Other:
                (*other++)(sink);
                break;
        }
    }
    calls_.clear();
    others_.clear();
    // The next replay starts from a default style, so the next text has to record its own even if
    // it equals the last one.
    styleKept_ = false;
}

// Hands the recording over by swapping with empty containers, without copying it. The taken sink
// also gets the kept style, so text added to it in that style needs no new style record.
DeferredSink DeferredSink::Take() {
    DeferredSink taken;
    taken.calls_.swap(calls_);
    taken.others_.swap(others_);
    taken.style_ = style_;
    taken.styleKept_ = styleKept_;
    // What follows is drawn from a fresh start: its first text says its style again.
    styleKept_ = false;
    return taken;
}

}  // namespace vprinter
