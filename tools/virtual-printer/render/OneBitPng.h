#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

struct libdeflate_compressor;

namespace vprinter {

// Writes one-bit pictures as PNG: white paper (palette entry 0) and black dots (entry 1),
// rows unfiltered, at the fastest level of zlib or libdeflate. A receipt is mostly white
// and compresses well at any level; zlib's default level made a text receipt's file a
// quarter smaller for 60 % more time. Which of the two is faster depends on the rows:
// zlib is fastest where most rows repeat a row shortly above (white paper, pictures, bar
// codes, a text printed again), libdeflate, taking about the same time for any row, where
// they do not (text that varies: half zlib's time, and a tenth smaller). The checksums
// are libdeflate's; zlib's own took a fifth of its time. An encoder keeps its compressors
// and buffers from one picture to the next; each may be used by one thread at a time.
class OneBitPngEncoder {
  public:
    OneBitPngEncoder();
    ~OneBitPngEncoder();
    OneBitPngEncoder(const OneBitPngEncoder &) = delete;
    OneBitPngEncoder &operator=(const OneBitPngEncoder &) = delete;

    // rows: height rows of stride bytes, most significant bit the leftmost dot, a set bit
    // black. Empty when it has no dots to hold (no width or height) or no memory is left.
    const std::string &Encode(int width, int height, int stride, const uint8_t *rows);

  private:
    // Whether most of the rows in filtered_ repeat one that deflate can refer back to.
    bool MostRowsRepeat(size_t rowBytes, int height);
    // Deflate filtered_ into compressed_ from at on: the size written, 0 on failure.
    size_t DeflateWithZlib(size_t at, size_t room);
    size_t DeflateWithLibdeflate(size_t at, size_t room);

    z_stream stream_{};
    bool zlibReady_ = false;
    libdeflate_compressor *libdeflate_ = nullptr;
    std::vector<uint8_t> filtered_;
    std::vector<uint8_t> compressed_;
    std::vector<uint32_t> seenRows_;
    std::string file_;
};

}  // namespace vprinter
