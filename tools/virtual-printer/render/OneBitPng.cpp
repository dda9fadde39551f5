#include "tools/virtual-printer/render/OneBitPng.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace vprinter {

namespace {

void PutWord(uint8_t *out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

void PutWord(std::string &out, uint32_t value) {
    uint8_t bytes[4];
    PutWord(bytes, value);
    out.append(reinterpret_cast<const char *>(bytes), 4);
}

// length, type, data, CRC of type and data
void PutChunk(std::string &out, const char (&type)[5], const uint8_t *data, size_t size) {
    PutWord(out, static_cast<uint32_t>(size));
    const size_t typeAt = out.size();
    out.append(type, 4);
    if (size > 0) {
        out.append(reinterpret_cast<const char *>(data), size);
    }
    PutWord(out, libdeflate_crc32(0, out.data() + typeAt, size + 4));
}

// The zlib stream around the raw deflate data: a 32 KiB window, the fastest level.
constexpr uint8_t kZlibHeader[2] = {0x78, 0x01};
constexpr size_t kAdlerBytes = 4;
constexpr size_t kWindowBytes = 32768;

// Rows repeated within the window, counted through a table of rows hashed from a few of
// their bytes (a row whose slot another took counts as new: the count only decides
// between the compressors).
constexpr size_t kSeenRowSlots = 4096;

uint64_t HashRow(const uint8_t *row, size_t size) {
    uint64_t first = 0;
    uint64_t middle = 0;
    uint64_t last = 0;
    if (size < 8) {
        std::memcpy(&first, row, size);
    } else {
        std::memcpy(&first, row, 8);
        std::memcpy(&middle, row + (size - 8) / 2, 8);
        std::memcpy(&last, row + size - 8, 8);
    }
    const uint64_t hash = first * 0x9E3779B97F4A7C15ULL ^ middle * 0xC2B2AE3D27D4EB4FULL ^
                          last * 0x165667B19E3779F9ULL;
    return hash ^ hash >> 29;
}

// zlib's smaller tables (memory level 6 of 9) took a quarter less time than its default
// on receipts of a line printed again and again, as long on pictures, for files as large.
constexpr int kZlibMemoryLevel = 6;

}  // namespace

OneBitPngEncoder::OneBitPngEncoder() : libdeflate_(libdeflate_alloc_compressor(1)) {
    zlibReady_ = deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, -15, kZlibMemoryLevel,
                              Z_DEFAULT_STRATEGY) == Z_OK;
}

OneBitPngEncoder::~OneBitPngEncoder() {
    if (zlibReady_) {
        deflateEnd(&stream_);
    }
    libdeflate_free_compressor(libdeflate_);
}

bool OneBitPngEncoder::MostRowsRepeat(size_t rowBytes, int height) {
    const size_t filteredRow = rowBytes + 1;
    seenRows_.assign(kSeenRowSlots, 0);
    size_t repeated = 0;
    const uint8_t *row = filtered_.data() + 1;
    for (int y = 0; y < height; ++y, row += filteredRow) {
        uint32_t &slot = seenRows_[HashRow(row, rowBytes) % kSeenRowSlots];
        if (slot != 0) {
            const uint8_t *seen = filtered_.data() + 1 + (slot - 1) * filteredRow;
            if (static_cast<size_t>(row - seen) <= kWindowBytes &&
                std::memcmp(seen, row, rowBytes) == 0) {
                ++repeated;
            }
        }
        slot = static_cast<uint32_t>(y) + 1;
    }
    // Receipts of one line printed again and again had 93 %, other text 40 to 50 %, bar
    // codes and pictures 80 to 90 %.
    return repeated * 10 >= static_cast<size_t>(height) * 7;
}

size_t OneBitPngEncoder::DeflateWithZlib(size_t at, size_t room) {
    if (deflateReset(&stream_) != Z_OK) {
        return 0;
    }
    stream_.next_in = filtered_.data();
    stream_.avail_in = static_cast<uInt>(filtered_.size());
    stream_.next_out = compressed_.data() + at;
    stream_.avail_out = static_cast<uInt>(room);
    return deflate(&stream_, Z_FINISH) == Z_STREAM_END ? room - stream_.avail_out : 0;
}

size_t OneBitPngEncoder::DeflateWithLibdeflate(size_t at, size_t room) {
    return libdeflate_deflate_compress(libdeflate_, filtered_.data(), filtered_.size(),
                                       compressed_.data() + at, room);
}

const std::string &OneBitPngEncoder::Encode(int width, int height, int stride,
                                            const uint8_t *rows) {
    file_.clear();
    if ((!zlibReady_ && libdeflate_ == nullptr) || width <= 0 || height <= 0) {
        return file_;
    }
    // Every row starts with its filter type, 0: none.
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    filtered_.resize((rowBytes + 1) * static_cast<size_t>(height));
    uint8_t *at = filtered_.data();
    for (int y = 0; y < height; ++y) {
        *at++ = 0;
        std::memcpy(at, rows + static_cast<size_t>(y) * stride, rowBytes);
        at += rowBytes;
    }
    const bool zlib = zlibReady_ && (libdeflate_ == nullptr || MostRowsRepeat(rowBytes, height));
    const size_t room = zlib ? deflateBound(&stream_, static_cast<uLong>(filtered_.size()))
                             : libdeflate_deflate_compress_bound(libdeflate_, filtered_.size());
    const size_t bound = sizeof kZlibHeader + room + kAdlerBytes;
    if (compressed_.size() < bound) {
        compressed_.resize(bound);
    }
    std::memcpy(compressed_.data(), kZlibHeader, sizeof kZlibHeader);
    const size_t deflated = zlib ? DeflateWithZlib(sizeof kZlibHeader, room)
                                 : DeflateWithLibdeflate(sizeof kZlibHeader, room);
    if (deflated == 0) {
        return file_;
    }
    const size_t adlerAt = sizeof kZlibHeader + deflated;
    PutWord(compressed_.data() + adlerAt,
            libdeflate_adler32(1, filtered_.data(), filtered_.size()));

    file_.append("\x89PNG\r\n\x1a\n", 8);
    uint8_t header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 1;  // bits a dot
    header[9] = 3;  // palette colours; compression, filter method, interlace: 0
    PutChunk(file_, "IHDR", header, sizeof header);
    const uint8_t palette[6] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00};
    PutChunk(file_, "PLTE", palette, sizeof palette);
    PutChunk(file_, "IDAT", compressed_.data(), adlerAt + kAdlerBytes);
    PutChunk(file_, "IEND", nullptr, 0);
    return file_;
}

}  // namespace vprinter
