#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vprinter {

// A one-bit picture of printed dots: rows of packed bits, most significant bit first,
// each row padded to whole 32-bit words so that it can be handed to a picture writer
// as it is.
class Dots {
  public:
    Dots() = default;
    Dots(int width, int height);
    // Empties the picture and makes it width dots wide; at the same width its storage is
    // kept for the rows to come, and cleared only as they come.
    void Reset(int width);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    const uint8_t *row(int y) const { return bits_.data() + static_cast<size_t>(y) * stride_; }
    // height() rows of stride() bytes.
    const uint8_t *data() const { return bits_.data(); }
    uint8_t *data() { return bits_.data(); }
    size_t capacityBytes() const { return bits_.capacity(); }

    bool Get(int x, int y) const;
    // Coordinates outside the picture are ignored, so callers can clip by drawing.
    void Set(int x, int y);
    void FillRect(int x, int y, int w, int h);
    // Adds rows of white at the bottom; the first filledRows of them are left as they
    // are, for a caller that writes every byte of them at once. Storage grows by
    // doubling, but never beyond the row limit when one is set, so a bounded page holds
    // no slack past its bound.
    void Grow(int rows, int filledRows = 0);
    void LimitRows(int rows) { rowLimit_ = rows; }
    bool AnyDot() const { return AnyDot(0, height_); }
    // In the rows [fromRow, toRow).
    bool AnyDot(int fromRow, int toRow) const;
    // ORs source in with its top-left dot at (x, y); each source dot becomes a
    // scaleX x scaleY block. What falls outside is cut off.
    void Draw(const Dots &source, int x, int y, int scaleX = 1, int scaleY = 1);
    // The same for one row of packed dots, most significant bit first: widthDots dots
    // from bits, drawn scaleY rows tall from row y.
    void DrawRow(const uint8_t *bits, int widthDots, int x, int y, int scaleX = 1, int scaleY = 1);

  private:
    void DrawNarrow(const Dots &source, int x, int y, int scaleY, int first, int last);

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    int rowLimit_ = 0;
    // The rows, and past them what storage earlier rows left, not yet cleared.
    std::vector<uint8_t> bits_;
};

}  // namespace vprinter
