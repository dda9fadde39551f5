/*
 * Decodes a Windows bitmap held in memory into RGB pixels, checking each offset and count against
 * the file before using it. ReadSizes fills a Layout with size, depth and compression, and
 * ReadColours adds the masks or the palette. DecodeBmp then passes the finished Layout to
 * DecodeRunLength for the two run-length kinds and to DecodeRows for the rest. Both write through
 * a Canvas, which turns stored rows into picture rows. The order matters: the decoders rely on the
 * size limits and the pixel offset having been checked, and any failure gives nothing instead of a
 * partial picture.
 */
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

// Little-endian, so the bytes 42 01 (hex) give 0x0142. The casts to uint8_t keep bytes above 0x7F
// from turning negative. There is no bounds check; callers test the size first.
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

// Depth and compression are valid only as a pair; the decoders choose their path by one of the two
// and count on the other to match.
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
    // 14 + 12 = 26 bytes cover all that is read for the small header, whose last field ends at
    // byte 25.
    if (bytes.size() < kFileHeaderSize + kCoreHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') {
        return std::nullopt;
    }
    Layout layout;
    layout.pixelOffset = U32(bytes, 10);
    const uint32_t infoSize = U32(bytes, 14);
    // The small header has unsigned 16-bit sizes, no compression field and no top-down rows, so
    // the Layout defaults stand for those. A size of zero gets through here and is refused in
    // DecodeBmp.
    if (infoSize == kCoreHeaderSize) {
        layout.width = U16(bytes, 18);
        layout.height = U16(bytes, 20);
        layout.bitsPerPixel = U16(bytes, 24);
    } else if (KnownInfoHeader(infoSize) && bytes.size() >= kFileHeaderSize + infoSize) {
        const auto width = int32_t(U32(bytes, 18));
        const auto height = int32_t(U32(bytes, 22));
        // A negative height marks top-down rows: -200 becomes 200 rows with topDown set. The
        // smallest int32_t has no positive counterpart, so negating it would overflow.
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
    // The format does not allow run-length pixels in top-down order.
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
        // 14 + 40 + 12 = 66 bytes. The three colour masks start at byte 54 whether they follow a
        // 40-byte header or lie inside a larger one.
        if (bytes.size() < kFileHeaderSize + kInfoHeaderSize + 12) {
            return false;
        }
        for (size_t i = 0; i < 3; ++i) {
            layout.masks[i] = U32(bytes, kFileHeaderSize + kInfoHeaderSize + 4 * i);
        }
    } else if (layout.bitsPerPixel == 16) {
        // Without masks in the file, 16-bit pixels hold five bits per colour, with red highest.
        layout.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (layout.bitsPerPixel == 32) {
        layout.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    if (layout.bitsPerPixel <= 8) {
        const size_t full = size_t(1) << layout.bitsPerPixel;
        size_t entries = full;
        if (infoSize != kCoreHeaderSize) {
            const uint32_t used = U32(bytes, 46);
            // Zero means a full palette. A larger count is cut to what the depth can address, 16
            // for 4 bits, which also bounds the resize below.
            entries = used == 0 || used > full ? full : used;
        } else if (layout.pixelOffset >= paletteOffset) {
            // The small header has no colour count; the palette fills the gap before the
            // pixels.
            entries = std::min(full, (layout.pixelOffset - paletteOffset) / 3);
        }
        // For a 4-bit picture with the small header, pixels at 74 and the palette at 26 leave 48
        // bytes, or 16 entries of 3 bytes. The other headers use 4 bytes per entry, the last of
        // them unused here.
        const size_t entrySize = infoSize == kCoreHeaderSize ? 3 : 4;
        if (paletteOffset + entries * entrySize > bytes.size()) {
            return false;
        }
        layout.palette.resize(entries);
        for (size_t i = 0; i < entries; ++i) {
            const size_t at = paletteOffset + i * entrySize;
            // The file stores blue, green, red.
            layout.palette[i] =
                Rgb{uint8_t(bytes[at + 2]), uint8_t(bytes[at + 1]), uint8_t(bytes[at])};
        }
    }
    // Pixels may not start inside the headers or past the end of the file. Whether enough of them
    // follow is left to the decoders.
    return layout.pixelOffset >= kFileHeaderSize + infoSize && layout.pixelOffset <= bytes.size();
}

// One colour channel of a bit-field pixel, stretched to eight bits.
class Channel {
  public:
    // Mask 0x7C00 gives a shift of 10 and a top value of 31. A zero mask is kept apart, as it has
    // no lowest bit and would later mean a division by zero.
    explicit Channel(uint32_t mask)
        : mask_(mask),
          shift_(mask == 0 ? 0 : std::countr_zero(mask)),
          top_(mask == 0 ? 0 : mask >> shift_) {}

    uint8_t operator()(uint32_t pixel) const {
        if (mask_ == 0) {
            return 0;
        }
        // With a top value of 31, 16 becomes 16 * 255 / 31 = 131 and 31 becomes 255. The
        // arithmetic is 64 bits wide because a mask may span all 32 bits, and times 255 would then
        // overflow.
        const uint64_t value = (pixel & mask_) >> shift_;
        return uint8_t(top_ == 255 ? value : value * 255 / top_);
    }

  private:
    uint32_t mask_;
    int shift_;
    uint64_t top_;
};

class BitFields {
  public:
    explicit BitFields(const std::array<uint32_t, 3> &masks)
        : red_(masks[0]), green_(masks[1]), blue_(masks[2]) {}
    Rgb operator()(uint32_t pixel) const { return Rgb{red_(pixel), green_(pixel), blue_(pixel)}; }

  private:
    Channel red_;
    Channel green_;
    Channel blue_;
};

// The picture being filled. Its pixels start out unset, so a decoder must write every one before
// Take. The Layout is held by reference and has to outlive the canvas.
class Canvas {
  public:
    explicit Canvas(const Layout &layout)
        : layout_(layout), picture_(DecodedPicture::ForOverwrite(layout.width, layout.height)) {}

    // Row of the file (0 is the first row stored) to the picture's row from the top.
    uint32_t PictureRow(uint32_t fileRow) const {
        // In a bottom-up picture of 3 rows, file row 0 is picture row 2.
        return layout_.topDown ? fileRow : layout_.height - 1 - fileRow;
    }
    Rgb *Row(uint32_t fileRow) { return picture_.Row(PictureRow(fileRow)); }
    // Checks the index only; x and fileRow must already be inside the picture.
    bool SetIndex(uint32_t x, uint32_t fileRow, uint32_t index) {
        if (index >= layout_.palette.size()) {
            return false;
        }
        picture_.Set(x, PictureRow(fileRow), layout_.palette[index]);
        return true;
    }
    DecodedPicture Take() { return std::move(picture_); }

  private:
    const Layout &layout_;
    DecodedPicture picture_;
};

// One stored row of palette indices; false at an index past the palette.
bool DecodeIndexRow(const uint8_t *in, const Layout &layout, Rgb *out) {
    const int bits = layout.bitsPerPixel;
    const uint32_t mask = (1u << bits) - 1;
    const size_t entries = layout.palette.size();
    for (uint32_t x = 0; x < layout.width; ++x) {
        const size_t bit = size_t(x) * bits;
        // The leftmost pixel sits in the highest bits. With 4 bits, pixel 0 is shifted right by 4
        // and pixel 1 by 0, both from the first byte.
        const uint32_t index = (in[bit / 8] >> (8 - bits - bit % 8)) & mask;
        if (index >= entries) {
            return false;
        }
        out[x] = layout.palette[index];
    }
    return true;
}

// Rows of stride bytes; the last row may lack its padding, as some writers leave it out.
std::optional<DecodedPicture> DecodeRows(std::string_view bytes, const Layout &layout) {
    // Rows are padded to 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16.
    const uint64_t rowBytes = (uint64_t(layout.width) * layout.bitsPerPixel + 7) / 8;
    const uint64_t stride = (uint64_t(layout.width) * layout.bitsPerPixel + 31) / 32 * 4;
    // This one test covers all reads in the loop below and comes before the canvas is allocated,
    // so a short file costs no memory. It needs a height of at least 1, since height - 1 would
    // wrap at zero.
    if (layout.pixelOffset + stride * (layout.height - 1) + rowBytes > bytes.size()) {
        return std::nullopt;
    }
    Canvas canvas(layout);
    // Built for every depth but called only for 16 and 32 bits; for the others the masks are zero.
    const BitFields bitFields(layout.masks);
    const auto *file = reinterpret_cast<const uint8_t *>(bytes.data());
    const uint32_t width = layout.width;
    for (uint32_t row = 0; row < layout.height; ++row) {
        const uint8_t *in = file + layout.pixelOffset + size_t(stride * row);
        Rgb *out = canvas.Row(row);
        switch (layout.bitsPerPixel) {
            case 16:
                for (size_t x = 0; x < width; ++x) {
                    out[x] = bitFields(uint32_t(in[2 * x] | in[2 * x + 1] << 8));
                }
                break;
            case 24:
                for (size_t x = 0; x < width; ++x) {
                    out[x] = Rgb{in[3 * x + 2], in[3 * x + 1], in[3 * x]};
                }
                break;
            case 32:
                for (uint32_t x = 0; x < width; ++x) {
                    const uint8_t *p = in + 4 * size_t(x);
                    // Each byte is widened to uint32_t before shifting, as a shift by 24 could
                    // overflow a signed int.
                    out[x] = bitFields(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                       uint32_t(p[3]) << 24);
                }
                break;
            default:  // 1, 4 or 8 bits, palette indices
                if (!DecodeIndexRow(in, layout, out)) {
                    return std::nullopt;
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
    // Counting is enough to prove the picture complete: runs must fit their row, and a row can be
    // left only when full, so no pixel is written twice or passed over.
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
    // A run never carries on into the next row. After a full row the stream has to give its
    // end-of-line mark before more pixels.
    auto fits = [&](uint32_t count) {
        return row < layout.height && uint64_t(x) + count <= layout.width;
    };
    // Stops at the last pixel, so a closing end-of-picture mark is neither needed nor read.
    while (written < total && at + 2 <= bytes.size()) {
        const uint8_t count = uint8_t(bytes[at]);
        const uint8_t second = uint8_t(bytes[at + 1]);
        at += 2;
        if (count > 0) {
            if (!fits(count)) {
                return std::nullopt;
            }
            for (uint32_t i = 0; i < count; ++i) {
                // With four bits the two halves of the byte alternate: count 5 and byte 0x12 give
                // 1, 2, 1, 2, 1.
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
            // The mark writes no pixels, so the counting at the end of the loop is skipped.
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
            // Five 4-bit literals take 3 bytes and the position moves on by 4. It may pass the end
            // of the file when the padding is absent; the loop condition then stops the reading.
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

// Reads headers only, so a size does not mean the file can be decoded: it may be zero or above
// kMaxPicturePixels, and the palette and pixels are unchecked.
std::optional<PictureSize> BmpHeaderSize(std::string_view bytes) {
    const auto layout = ReadSizes(bytes);
    if (!layout) {
        return std::nullopt;
    }
    return PictureSize{layout->width, layout->height};
}

std::optional<DecodedPicture> DecodeBmp(std::string_view bytes) {
    // The tests run from left to right: the size is limited, in 64 bits so the product cannot
    // wrap, before ReadColours works on the palette and before a canvas is allocated.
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
