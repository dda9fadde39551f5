#include "tools/virtual-printer/render/OneBitPng.h"

#include <libdeflate.h>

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

}  // namespace

OneBitPngEncoder::OneBitPngEncoder() {
    ready_ = deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

OneBitPngEncoder::~OneBitPngEncoder() {
    if (ready_) {
        deflateEnd(&stream_);
    }
}

const std::string &OneBitPngEncoder::Encode(int width, int height, int stride,
                                            const uint8_t *rows) {
    file_.clear();
    if (!ready_ || width <= 0 || height <= 0 || deflateReset(&stream_) != Z_OK) {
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
    const size_t bound = sizeof kZlibHeader +
                         deflateBound(&stream_, static_cast<uLong>(filtered_.size())) + kAdlerBytes;
    if (compressed_.size() < bound) {
        compressed_.resize(bound);
    }
    std::memcpy(compressed_.data(), kZlibHeader, sizeof kZlibHeader);
    stream_.next_in = filtered_.data();
    stream_.avail_in = static_cast<uInt>(filtered_.size());
    stream_.next_out = compressed_.data() + sizeof kZlibHeader;
    stream_.avail_out = static_cast<uInt>(bound - sizeof kZlibHeader - kAdlerBytes);
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) {
        return file_;
    }
    const size_t adlerAt = bound - kAdlerBytes - stream_.avail_out;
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
