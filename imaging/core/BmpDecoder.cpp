#include "imaging/core/BmpDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <vector>

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kCoreHeaderSize = 12;
constexpr size_t kInfoHeaderSize = 40;

constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

uint16_t U16(std::string_view bytes, size_t at) {
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}
uint32_t U32(std::string_view bytes, size_t at) {
    return uint32_t(U16(bytes, at)) | uint32_t(U16(bytes, at + 2)) << 16;
}

// Where everything lies in the file, as far as the headers say and the file holds it.
struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    bool topDown = false;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = kUncompressed;
    std::array<uint32_t, 3> masks{};  // red, green, blue, for 16 and 32 bits per pixel
    std::vector<Rgb> palette;
    size_t pixelOffset = 0;
};

bool KnownInfoHeader(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool KnownPixelKind(uint16_t bits, uint32_t compression) {
    switch (compression) {
        case kUncompressed:
            return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        case kRle8:
            return bits == 8;
        case kRle4:
            return bits == 4;
        case kBitFields:
        case kAlphaBitFields:
            return bits == 16 || bits == 32;
        default:  // JPEG or PNG inside a bitmap, or unknown
            return false;
    }
}

// Size and pixel kind alone, enough for the size check before anything is decoded.
std::optional<Layout> ReadSizes(std::string_view bytes) {
    if (bytes.size() < kFileHeaderSize + kCoreHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') {
        return std::nullopt;
    }
    Layout layout;
    layout.pixelOffset = U32(bytes, 10);
    const uint32_t infoSize = U32(bytes, 14);
    if (infoSize == kCoreHeaderSize) {
        layout.width = U16(bytes, 18);
        layout.height = U16(bytes, 20);
        layout.bitsPerPixel = U16(bytes, 24);
    } else if (KnownInfoHeader(infoSize) && bytes.size() >= kFileHeaderSize + infoSize) {
        const auto width = int32_t(U32(bytes, 18));
        const auto height = int32_t(U32(bytes, 22));
        if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min()) {
            return std::nullopt;
        }
        layout.width = uint32_t(width);
        layout.topDown = height < 0;
        layout.height = uint32_t(height < 0 ? -height : height);
        layout.bitsPerPixel = U16(bytes, 28);
        layout.compression = U32(bytes, 30);
    } else {
        return std::nullopt;
    }
    const bool runLength = layout.compression == kRle8 || layout.compression == kRle4;
    if (!KnownPixelKind(layout.bitsPerPixel, layout.compression) || (runLength && layout.topDown)) {
        return std::nullopt;
    }
    return layout;
}

// The masks and the palette, checked against the end of the file.
bool ReadColours(std::string_view bytes, Layout &layout) {
    const uint32_t infoSize = U32(bytes, 14);
    size_t paletteOffset = kFileHeaderSize + infoSize;
    if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
        // A 40-byte header is followed by the masks; the larger ones hold them.
        if (infoSize == kInfoHeaderSize) {
            paletteOffset += layout.compression == kAlphaBitFields ? 16 : 12;
        }
        if (bytes.size() < kFileHeaderSize + kInfoHeaderSize + 12) {
            return false;
        }
        for (size_t i = 0; i < 3; ++i) {
            layout.masks[i] = U32(bytes, kFileHeaderSize + kInfoHeaderSize + 4 * i);
        }
    } else if (layout.bitsPerPixel == 16) {
        layout.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (layout.bitsPerPixel == 32) {
        layout.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    if (layout.bitsPerPixel <= 8) {
        const size_t full = size_t(1) << layout.bitsPerPixel;
        size_t entries = full;
        if (infoSize != kCoreHeaderSize) {
            const uint32_t used = U32(bytes, 46);
            entries = used == 0 || used > full ? full : used;
        } else if (layout.pixelOffset >= paletteOffset) {
            // The small header has no colour count; the palette fills the gap before the
            // pixels.
            entries = std::min(full, (layout.pixelOffset - paletteOffset) / 3);
        }
        const size_t entrySize = infoSize == kCoreHeaderSize ? 3 : 4;
        if (paletteOffset + entries * entrySize > bytes.size()) {
            return false;
        }
        layout.palette.resize(entries);
        for (size_t i = 0; i < entries; ++i) {
            const size_t at = paletteOffset + i * entrySize;
            layout.palette[i] =
                Rgb{uint8_t(bytes[at + 2]), uint8_t(bytes[at + 1]), uint8_t(bytes[at])};
        }
    }
    return layout.pixelOffset >= kFileHeaderSize + infoSize && layout.pixelOffset <= bytes.size();
}

// One colour channel of a bit-field pixel, stretched to eight bits.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const uint32_t top = mask >> shift;
    return uint8_t(uint64_t((pixel & mask) >> shift) * 255 / top);
}

class Canvas {
  public:
    explicit Canvas(const Layout &layout)
        : layout_(layout), picture_(layout.width, layout.height) {}

    // Row of the file (0 is the first row stored) to the picture's row from the top.
    uint32_t PictureRow(uint32_t fileRow) const {
        return layout_.topDown ? fileRow : layout_.height - 1 - fileRow;
    }
    bool SetIndex(uint32_t x, uint32_t fileRow, uint32_t index) {
        if (index >= layout_.palette.size()) {
            return false;
        }
        picture_.Set(x, PictureRow(fileRow), layout_.palette[index]);
        return true;
    }
    void SetBitFields(uint32_t x, uint32_t fileRow, uint32_t pixel) {
        picture_.Set(x, PictureRow(fileRow),
                     Rgb{Channel(pixel, layout_.masks[0]), Channel(pixel, layout_.masks[1]),
                         Channel(pixel, layout_.masks[2])});
    }
    void SetRgb(uint32_t x, uint32_t fileRow, Rgb colour) {
        picture_.Set(x, PictureRow(fileRow), colour);
    }
    DecodedPicture Take() { return std::move(picture_); }

  private:
    const Layout &layout_;
    DecodedPicture picture_;
};

// Rows of stride bytes; the last row may lack its padding, as some writers leave it out.
std::optional<DecodedPicture> DecodeRows(std::string_view bytes, const Layout &layout) {
    const uint64_t rowBytes = (uint64_t(layout.width) * layout.bitsPerPixel + 7) / 8;
    const uint64_t stride = (uint64_t(layout.width) * layout.bitsPerPixel + 31) / 32 * 4;
    if (layout.pixelOffset + stride * (layout.height - 1) + rowBytes > bytes.size()) {
        return std::nullopt;
    }
    Canvas canvas(layout);
    const int bits = layout.bitsPerPixel;
    for (uint32_t row = 0; row < layout.height; ++row) {
        const size_t start = layout.pixelOffset + size_t(stride * row);
        for (uint32_t x = 0; x < layout.width; ++x) {
            if (bits <= 8) {
                const size_t bit = size_t(x) * bits;
                const uint8_t byte = uint8_t(bytes[start + bit / 8]);
                const uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (!canvas.SetIndex(x, row, index)) {
                    return std::nullopt;
                }
            } else if (bits == 16) {
                canvas.SetBitFields(x, row, U16(bytes, start + 2 * size_t(x)));
            } else if (bits == 24) {
                const size_t at = start + 3 * size_t(x);
                canvas.SetRgb(
                    x, row,
                    Rgb{uint8_t(bytes[at + 2]), uint8_t(bytes[at + 1]), uint8_t(bytes[at])});
            } else {
                canvas.SetBitFields(x, row, U32(bytes, start + 4 * size_t(x)));
            }
        }
    }
    return canvas.Take();
}

// Run-length pixels. Only a stream that writes every pixel is accepted: a jump, an early
// end of line or end of picture would leave pixels that no byte of the file gave.
std::optional<DecodedPicture> DecodeRunLength(std::string_view bytes, const Layout &layout) {
    const bool fourBits = layout.compression == kRle4;
    Canvas canvas(layout);
    const uint64_t total = uint64_t(layout.width) * layout.height;
    uint64_t written = 0;
    uint32_t x = 0;
    uint32_t row = 0;
    size_t at = layout.pixelOffset;
    // Pixel i of a run whose bytes start at data (two per byte with four bits).
    auto indexAt = [&](size_t data, uint32_t i) -> uint32_t {
        if (!fourBits) {
            return uint8_t(bytes[data + i]);
        }
        const uint8_t byte = uint8_t(bytes[data + i / 2]);
        return i % 2 == 0 ? byte >> 4 : byte & 0x0F;
    };
    auto fits = [&](uint32_t count) {
        return row < layout.height && uint64_t(x) + count <= layout.width;
    };
    while (written < total && at + 2 <= bytes.size()) {
        const uint8_t count = uint8_t(bytes[at]);
        const uint8_t second = uint8_t(bytes[at + 1]);
        at += 2;
        if (count > 0) {
            if (!fits(count)) {
                return std::nullopt;
            }
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t index =
                    fourBits ? (i % 2 == 0 ? second >> 4 : second & 0x0F) : second;
                if (!canvas.SetIndex(x + i, row, index)) {
                    return std::nullopt;
                }
            }
        } else if (second == 0) {  // end of line
            if (x != layout.width) {
                return std::nullopt;
            }
            x = 0;
            ++row;
            continue;
        } else if (second >= 3) {  // literal pixels, padded to a whole 16-bit word
            const size_t dataBytes = fourBits ? (second + 1) / 2 : second;
            if (!fits(second) || at + dataBytes > bytes.size()) {
                return std::nullopt;
            }
            for (uint32_t i = 0; i < second; ++i) {
                if (!canvas.SetIndex(x + i, row, indexAt(at, i))) {
                    return std::nullopt;
                }
            }
            at += (dataBytes + 1) / 2 * 2;
        } else {  // end of picture or a jump, both before every pixel was written
            return std::nullopt;
        }
        const uint32_t pixels = count > 0 ? count : second;
        x += pixels;
        written += pixels;
    }
    if (written != total) {
        return std::nullopt;
    }
    return canvas.Take();
}

}  // namespace

std::optional<PictureSize> BmpHeaderSize(std::string_view bytes) {
    const auto layout = ReadSizes(bytes);
    if (!layout) {
        return std::nullopt;
    }
    return PictureSize{layout->width, layout->height};
}

std::optional<DecodedPicture> DecodeBmp(std::string_view bytes) {
    auto layout = ReadSizes(bytes);
    if (!layout || layout->width == 0 || layout->height == 0 ||
        uint64_t(layout->width) * layout->height > kMaxPicturePixels ||
        !ReadColours(bytes, *layout)) {
        return std::nullopt;
    }
    if (layout->compression == kRle8 || layout->compression == kRle4) {
        return DecodeRunLength(bytes, *layout);
    }
    return DecodeRows(bytes, *layout);
}
