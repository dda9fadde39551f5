#include "tools/virtual-printer/render/OneBitPng.h"

#include <cstring>

namespace vprinter {

namespace {

void PutWord(std::string &out, uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, 4);
}

// length, type, data, CRC of type and data
void PutChunk(std::string &out, const char (&type)[5], const uint8_t *data, size_t size) {
    PutWord(out, static_cast<uint32_t>(size));
    const size_t typeAt = out.size();
    out.append(type, 4);
    if (size > 0) {
        out.append(reinterpret_cast<const char *>(data), size);
    }
    const auto *crcFrom = reinterpret_cast<const Bytef *>(out.data() + typeAt);
    PutWord(out, static_cast<uint32_t>(crc32(0, crcFrom, static_cast<uInt>(size + 4))));
}

}  // namespace

OneBitPngEncoder::OneBitPngEncoder() {
    ready_ = deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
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
    compressed_.resize(deflateBound(&stream_, static_cast<uLong>(filtered_.size())));
    stream_.next_in = filtered_.data();
    stream_.avail_in = static_cast<uInt>(filtered_.size());
    stream_.next_out = compressed_.data();
    stream_.avail_out = static_cast<uInt>(compressed_.size());
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) {
        return file_;
    }
    const size_t compressedSize = compressed_.size() - stream_.avail_out;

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
    PutChunk(file_, "IDAT", compressed_.data(), compressedSize);
    PutChunk(file_, "IEND", nullptr, 0);
    return file_;
}

}  // namespace vprinter
