#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace vprinter {

// Writes one-bit pictures as PNG: white paper (palette entry 0) and black dots (entry 1),
// rows unfiltered, at zlib's fastest level. A receipt is mostly white and compresses well
// at any level; the default level made a text receipt's file a quarter smaller for 60 %
// more time. zlib only deflates: its checksum of the rows took a fifth of the time, the
// one of libdeflate a fiftieth of that (libdeflate's own fastest level is slower than
// zlib's on receipts). An encoder keeps its compressor and buffers from one picture to the
// next; each may be used by one thread at a time.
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
    z_stream stream_{};
    bool ready_ = false;
    std::vector<uint8_t> filtered_;
    std::vector<uint8_t> compressed_;
    std::string file_;
};

}  // namespace vprinter
