#include "tools/virtual-printer/render/Dots.h"

#include <algorithm>

namespace vprinter {

namespace {

int StrideFor(int width) {
    return (width + 31) / 32 * 4;
}

}  // namespace

Dots::Dots(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      stride_(StrideFor(width_)),
      bits_(static_cast<size_t>(stride_) * height_, 0) {}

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
        for (int xx = x0; xx < x1; ++xx) {
            bits_[static_cast<size_t>(yy) * stride_ + xx / 8] |=
                static_cast<uint8_t>(0x80 >> (xx % 8));
        }
    }
}

void Dots::Grow(int rows) {
    if (rows <= 0) {
        return;
    }
    height_ += rows;
    const size_t needed = static_cast<size_t>(stride_) * height_;
    if (needed > bits_.capacity()) {
        size_t target = std::max(needed, bits_.capacity() * 2);
        if (rowLimit_ > 0) {
            target = std::max(needed, std::min(target, static_cast<size_t>(stride_) * rowLimit_));
        }
        bits_.reserve(target);
    }
    bits_.resize(static_cast<size_t>(stride_) * height_, 0);
}

bool Dots::AnyDot() const {
    return std::any_of(bits_.begin(), bits_.end(), [](uint8_t b) { return b != 0; });
}

void Dots::Draw(const Dots &source, int x, int y, int scaleX, int scaleY) {
    for (int sy = 0; sy < source.height(); ++sy) {
        const uint8_t *bits = source.row(sy);
        for (int i = 0; i < source.stride(); ++i) {
            if (bits[i] == 0) {
                continue;
            }
            for (int bit = 0; bit < 8; ++bit) {
                if ((bits[i] & (0x80 >> bit)) == 0) {
                    continue;
                }
                const int sx = i * 8 + bit;
                if (scaleX == 1 && scaleY == 1) {
                    Set(x + sx, y + sy);
                } else {
                    FillRect(x + sx * scaleX, y + sy * scaleY, scaleX, scaleY);
                }
            }
        }
    }
}

}  // namespace vprinter
