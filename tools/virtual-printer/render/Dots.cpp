#include "tools/virtual-printer/render/Dots.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vprinter {

namespace {

int StrideFor(int width) {
    return (width + 31) / 32 * 4;
}

// Sets the dots [x0, x1) of a row.
void SetSpan(uint8_t *row, int x0, int x1) {
    if (x0 >= x1) {
        return;
    }
    const int first = x0 / 8;
    const int last = (x1 - 1) / 8;
    const auto head = static_cast<uint8_t>(0xFF >> (x0 % 8));
    const auto tail = static_cast<uint8_t>(0xFF << (7 - (x1 - 1) % 8));
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first] |= head;
    std::memset(row + first + 1, 0xFF, static_cast<size_t>(last - first - 1));
    row[last] |= tail;
}

// ORs rows of packed dots into rows of a page from dot x on, cut off at the page's
// edges. Where the cut falls is worked out once, for every row drawn.
class RowBlit {
  public:
    RowBlit(int x, int widthDots, int pageWidth) {
        // The dots of the source that land inside the row: [from, to).
        const int from = std::max(0, -x);
        const int to = static_cast<int>(std::min<int64_t>(widthDots, int64_t{pageWidth} - x));
        empty_ = from >= to;
        if (empty_) {
            return;
        }
        shift_ = ((x % 8) + 8) % 8;
        base_ = (x - shift_) / 8;
        first_ = from / 8;
        last_ = (to - 1) / 8;
        firstMask_ = static_cast<uint8_t>(0xFF >> (from % 8));
        lastMask_ = static_cast<uint8_t>(0xFF << (7 - (to - 1) % 8));
    }
    bool empty() const { return empty_; }

    void Apply(const uint8_t *bits, uint8_t *row) const {
        if (first_ == last_) {
            PutEdge(row, first_, bits[first_] & firstMask_ & lastMask_);
            return;
        }
        PutEdge(row, first_, bits[first_] & firstMask_);
        // Every dot of the bytes between the ends lands inside the row.
        for (int i = first_ + 1; i < last_; ++i) {
            row[base_ + i] |= static_cast<uint8_t>(bits[i] >> shift_);
            row[base_ + i + 1] |= static_cast<uint8_t>(bits[i] << (8 - shift_));
        }
        PutEdge(row, last_, bits[last_] & lastMask_);
    }

  private:
    // Source byte i, masked to its dots inside the row, so only the page bytes that
    // receive one of them are touched.
    void PutEdge(uint8_t *row, int i, int b) const {
        const auto high = static_cast<uint8_t>(b >> shift_);
        const auto low = static_cast<uint8_t>(b << (8 - shift_));
        if (high != 0) {
            row[base_ + i] |= high;
        }
        if (low != 0) {
            row[base_ + i + 1] |= low;
        }
    }

    bool empty_ = true;
    int shift_ = 0;  // of the source's dots within the page's bytes
    int base_ = 0;   // the page byte of the source's first dot
    int first_ = 0;
    int last_ = 0;
    uint8_t firstMask_ = 0;
    uint8_t lastMask_ = 0;
};

// Rows of packed dots, each dot repeated scaleX times; only the first widthDots dots of
// the result are made.
class RowWidener {
  public:
    static constexpr int kMaxScale = 8;

    RowWidener(int scaleX, int widthDots) : scaleX_(scaleX), width_(widthDots) {
        if (scaleX_ > 1 && width_ > 0) {
            const size_t bytes = static_cast<size_t>(width_ + 7) / 8;
            if (bytes > sizeof small_) {
                large_.resize(bytes);
            }
        }
    }
    int width() const { return width_; }

    const uint8_t *operator()(const uint8_t *bits) {
        if (scaleX_ == 1) {
            return bits;
        }
        uint8_t *out = large_.empty() ? small_ : large_.data();
        if (scaleX_ > kMaxScale) {
            std::memset(out, 0, static_cast<size_t>(width_ + 7) / 8);
            for (int dot = 0; dot * scaleX_ < width_; ++dot) {
                if ((bits[dot / 8] & (0x80 >> (dot % 8))) != 0) {
                    SetSpan(out, dot * scaleX_, std::min((dot + 1) * scaleX_, width_));
                }
            }
            return out;
        }
        // Each source byte becomes scaleX whole bytes; the dots past the width that the
        // last one may get are cut off where the row is drawn.
        const auto &spread = Spread()[static_cast<size_t>(scaleX_ - 1)];
        const size_t bytes = static_cast<size_t>(width_ + 7) / 8;
        for (size_t in = 0, at = 0; at < bytes; ++in) {
            const uint64_t widened = spread[bits[in]];
            for (int k = 0; k < scaleX_ && at < bytes; ++k, ++at) {
                out[at] = static_cast<uint8_t>(widened >> (56 - 8 * k));
            }
        }
        return out;
    }

  private:
    // For each scale, each byte with every dot repeated that many times, from the top.
    using SpreadTable = std::array<std::array<uint64_t, 256>, kMaxScale>;
    static const SpreadTable &Spread() {
        static const SpreadTable table = [] {
            SpreadTable spread{};
            for (int scale = 1; scale <= kMaxScale; ++scale) {
                for (int byte = 0; byte < 256; ++byte) {
                    uint64_t widened = 0;
                    for (int dot = 0; dot < 8; ++dot) {
                        const uint64_t copies = (byte & (0x80 >> dot)) != 0 ? (1u << scale) - 1 : 0;
                        widened |= copies << (64 - scale * (dot + 1));
                    }
                    spread[static_cast<size_t>(scale - 1)][static_cast<size_t>(byte)] = widened;
                }
            }
            return spread;
        }();
        return table;
    }

    int scaleX_;
    int width_;
    uint8_t small_[64];  // an enlarged character fits
    std::vector<uint8_t> large_;
};

}  // namespace

Dots::Dots(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      stride_(StrideFor(width_)),
      bits_(static_cast<size_t>(stride_) * height_, 0) {}

void Dots::Reset(int width) {
    width_ = std::max(width, 0);
    height_ = 0;
    const int stride = StrideFor(width_);
    if (stride != stride_) {
        // Rows of another size: storage made for the old ones may pass the new bound.
        std::vector<uint8_t>().swap(bits_);
        stride_ = stride;
    }
}

bool Dots::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return false;
    }
    return (row(y)[x / 8] & (0x80 >> (x % 8))) != 0;
}

void Dots::Set(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    bits_[static_cast<size_t>(y) * stride_ + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

void Dots::FillRect(int x, int y, int w, int h) {
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width_);
    const int y1 = std::min(y + h, height_);
    for (int yy = y0; yy < y1; ++yy) {
        SetSpan(bits_.data() + static_cast<size_t>(yy) * stride_, x0, x1);
    }
}

void Dots::Grow(int rows, int filledRows) {
    if (rows <= 0) {
        return;
    }
    const size_t from = static_cast<size_t>(stride_) * height_;
    const size_t held = bits_.size();
    height_ += rows;
    const size_t needed = static_cast<size_t>(stride_) * height_;
    if (needed > held) {
        if (needed > bits_.capacity()) {
            size_t target = std::max(needed, bits_.capacity() * 2);
            if (rowLimit_ > 0) {
                target =
                    std::max(needed, std::min(target, static_cast<size_t>(stride_) * rowLimit_));
            }
            bits_.reserve(target);
        }
        bits_.resize(needed, 0);
    }
    // What the storage held from earlier rows is cleared, but for the rows to be filled.
    const size_t clearFrom = from + static_cast<size_t>(stride_) * std::clamp(filledRows, 0, rows);
    const size_t clearTo = std::min(needed, held);
    if (clearFrom < clearTo) {
        std::memset(bits_.data() + clearFrom, 0, clearTo - clearFrom);
    }
}

bool Dots::AnyDot(int fromRow, int toRow) const {
    fromRow = std::max(fromRow, 0);
    toRow = std::min(toRow, height_);
    if (fromRow >= toRow) {
        return false;
    }
    const auto begin = bits_.begin() + static_cast<std::ptrdiff_t>(stride_) * fromRow;
    const auto end = bits_.begin() + static_cast<std::ptrdiff_t>(stride_) * toRow;
    return std::any_of(begin, end, [](uint8_t b) { return b != 0; });
}

void Dots::DrawRow(const uint8_t *bits, int widthDots, int x, int y, int scaleX, int scaleY) {
    if (widthDots <= 0 || scaleX < 1 || scaleY < 1) {
        return;
    }
    const int y0 = std::max(y, 0);
    const int y1 = static_cast<int>(std::min(int64_t{y} + scaleY, int64_t{height_}));
    // Only the dots that can land on the page are widened.
    RowWidener widen(scaleX,
                     static_cast<int>(std::min(int64_t{widthDots} * scaleX, int64_t{width_} - x)));
    const RowBlit blit(x, widen.width(), width_);
    if (y0 >= y1 || blit.empty()) {
        return;
    }
    const uint8_t *row = widen(bits);
    for (int yy = y0; yy < y1; ++yy) {
        blit.Apply(row, bits_.data() + static_cast<size_t>(yy) * stride_);
    }
}

void Dots::Draw(const Dots &source, int x, int y, int scaleX, int scaleY) {
    if (scaleX < 1 || scaleY < 1) {
        return;
    }
    // The source rows that reach the page, and the dots of each that can; characters of
    // one height need no division.
    const int first = y >= 0 ? 0 : (scaleY == 1 ? -y : (-y) / scaleY);
    const int last = static_cast<int>(std::min<int64_t>(
        source.height(),
        scaleY == 1 ? int64_t{height_} - y : (int64_t{height_} - y + scaleY - 1) / scaleY));
    if (scaleX == 1 && source.stride() == 4) {
        DrawNarrow(source, x, y, scaleY, first, last);
        return;
    }
    RowWidener widen(
        scaleX, static_cast<int>(std::min(int64_t{source.width()} * scaleX, int64_t{width_} - x)));
    const RowBlit blit(x, widen.width(), width_);
    if (first >= last || blit.empty()) {
        return;
    }
    for (int sy = first; sy < last; ++sy) {
        const uint8_t *row = widen(source.row(sy));
        const int y0 = std::max(y + sy * scaleY, 0);
        const int y1 = std::min(y + (sy + 1) * scaleY, height_);
        for (int yy = y0; yy < y1; ++yy) {
            blit.Apply(row, bits_.data() + static_cast<size_t>(yy) * stride_);
        }
    }
}

namespace {

// A source row of a narrow cell (one word, first dot in the top bit), its dots outside
// KEEP dropped, shifted right by SHIFT dots: the page bytes' dots from the top of the
// result down. Zero when no dot is left.
uint64_t PlacedRow(const uint8_t *sourceRow, uint32_t keep, int shift) {
    uint32_t word;
    std::memcpy(&word, sourceRow, 4);
    word = __builtin_bswap32(word) & keep;
    return (uint64_t{word} << 32) >> shift;
}

// Adds a placed row to five page bytes: the first four in one go, the fifth alone.
void OrFiveBytes(uint8_t *row, uint64_t placed) {
    uint32_t head;
    std::memcpy(&head, row, 4);
    head |= __builtin_bswap32(static_cast<uint32_t>(placed >> 32));
    std::memcpy(row, &head, 4);
    row[4] |= static_cast<uint8_t>(placed >> 24);
}

}  // namespace

// A character cell is at most 32 dots wide, one word a row: each row is put in place with
// one shift, and the page bytes it may touch are worked out once.
void Dots::DrawNarrow(const Dots &source, int x, int y, int scaleY, int first, int last) {
    const int from = std::max(0, -x);
    const int to = static_cast<int>(std::min<int64_t>(source.width(), int64_t{width_} - x));
    if (first >= last || from >= to) {
        return;
    }
    // The source's dots that land inside the row, as a mask of its word.
    const uint32_t keep = (0xFFFFFFFFu >> from) & (0xFFFFFFFFu << (31 - (to - 1)));
    const int shift = ((x % 8) + 8) % 8;
    const int base = (x - shift) / 8;
    // The word lands on the page bytes base to base + 4; only those inside the row get
    // dots, as the mask left none for the others.
    const int firstByte = std::max(0, -base);
    const int lastByte = std::min(4, stride_ - 1 - base);
    // Read once: the compiler cannot tell that the page's bytes are not these.
    const uint8_t *sourceRow = source.row(first);
    const size_t pageStride = static_cast<size_t>(stride_);
    uint8_t *page = bits_.data();
    const bool wholeWord = firstByte == 0 && lastByte == 4;
    if (wholeWord && scaleY == 1) {
        // A character of one height inside the paper: one page row a source row.
        uint8_t *row = page + static_cast<size_t>(y + first) * pageStride + base;
        for (int sy = first; sy < last; ++sy, sourceRow += 4, row += pageStride) {
            const uint64_t placed = PlacedRow(sourceRow, keep, shift);
            if (placed != 0) {
                OrFiveBytes(row, placed);
            }
        }
        return;
    }
    for (int sy = first; sy < last; ++sy, sourceRow += 4) {
        const uint64_t placed = PlacedRow(sourceRow, keep, shift);
        if (placed == 0) {
            continue;
        }
        const int y0 = std::max(y + sy * scaleY, 0);
        const int y1 = std::min(y + (sy + 1) * scaleY, height_);
        for (int yy = y0; yy < y1; ++yy) {
            uint8_t *row = page + static_cast<size_t>(yy) * pageStride + base;
            if (wholeWord) {
                OrFiveBytes(row, placed);
                continue;
            }
            for (int i = firstByte; i <= lastByte; ++i) {
                row[i] |= static_cast<uint8_t>(placed >> (56 - 8 * i));
            }
        }
    }
}

}  // namespace vprinter
