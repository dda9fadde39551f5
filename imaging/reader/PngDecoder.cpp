#include "imaging/reader/PngDecoder.h"

#include "imaging/core/PictureHeaders.h"
#include "imaging/core/PictureSize.h"

#include <libdeflate.h>
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr size_t kSignatureLength = 8;
constexpr uint32_t kLargestChunk = 0x7FFFFFFF;
// The image library refuses a picture wider or taller than this, and one of 16-bit
// samples that it would hold in more than 256 MB (8 bytes a pixel).
constexpr uint32_t kLargestSide = 1000000;
constexpr uint64_t kLargest16BitPixels = kMaxPicturePixels / 2;

enum ColourType : uint8_t {
    kGrey = 0,
    kColour = 2,
    kPalette = 3,
    kGreyAlpha = 4,
    kColourAlpha = 6
};

uint32_t BigEndian32(const uint8_t *at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

bool IsLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t depth = 0;
    uint8_t colour = 0;
    bool interlaced = false;

    unsigned Channels() const {
        switch (colour) {
            case kColour:
                return 3;
            case kGreyAlpha:
                return 2;
            case kColourAlpha:
                return 4;
            default:
                return 1;
        }
    }
    unsigned BitsPerPixel() const { return Channels() * depth; }
    // The distance back to the same byte of the pixel before, as the row filters count it.
    size_t FilterStep() const { return std::max(1u, BitsPerPixel() / 8); }
    size_t RowBytes(uint32_t pixels) const {
        return size_t((uint64_t(pixels) * BitsPerPixel() + 7) / 8);
    }
};

bool ValidDepth(uint8_t colour, uint8_t depth) {
    switch (colour) {
        case kGrey:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case kPalette:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case kColour:
        case kGreyAlpha:
        case kColourAlpha:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

std::optional<Header> ReadHeader(const uint8_t *data, uint32_t length) {
    if (length != 13) {
        return std::nullopt;
    }
    Header header;
    header.width = BigEndian32(data);
    header.height = BigEndian32(data + 4);
    header.depth = data[8];
    header.colour = data[9];
    const uint8_t compression = data[10];
    const uint8_t filtering = data[11];
    const uint8_t interlace = data[12];
    if (header.width == 0 || header.height == 0 || header.width > kLargestSide ||
        header.height > kLargestSide || !ValidDepth(header.colour, header.depth) ||
        compression != 0 || filtering != 0 || interlace > 1) {
        return std::nullopt;
    }
    header.interlaced = interlace == 1;
    return header;
}

// What the chunks hold, each checked (the IDAT chunks' checksums while their data
// inflates).
struct PngFile {
    Header header;
    std::array<Rgb, 256> palette{};
    size_t paletteSize = 0;
    std::vector<std::string_view> imageData;  // the IDAT chunks' data, in order
    std::vector<uint32_t> imageDataCrc;       // the checksum each of them gives
};

// The IDAT chunks' checksums, checked while the image data inflates.
bool ImageDataIntact(const PngFile &png) {
    static constexpr std::string_view kType = "IDAT";
    for (size_t i = 0; i < png.imageData.size(); ++i) {
        const std::string_view data = png.imageData[i];
        if (libdeflate_crc32(libdeflate_crc32(0, kType.data(), kType.size()), data.data(),
                             data.size()) != png.imageDataCrc[i]) {
            return false;
        }
    }
    return true;
}

std::optional<PngFile> ReadChunks(std::string_view bytes) {
    if (IdentifyPictureFormat(bytes) != PictureFormat::Png) {
        return std::nullopt;
    }
    const auto *file = reinterpret_cast<const uint8_t *>(bytes.data());
    PngFile png;
    bool headerSeen = false;
    bool imageDataEnded = false;
    bool transparencySeen = false;
    size_t at = kSignatureLength;
    for (;;) {
        if (bytes.size() - at < 12) {
            return std::nullopt;  // no end chunk
        }
        const uint32_t length = BigEndian32(file + at);
        if (length > kLargestChunk || bytes.size() - at - 12 < length) {
            return std::nullopt;
        }
        const uint8_t *type = file + at + 4;
        const uint8_t *data = type + 4;
        const std::string_view name(reinterpret_cast<const char *>(type), 4);
        const uint32_t crc = BigEndian32(data + length);
        if (!std::all_of(type, type + 4, IsLetter) ||
            (name != "IDAT" && libdeflate_crc32(0, type, size_t(length) + 4) != crc)) {
            return std::nullopt;
        }
        at += size_t(length) + 12;
        if (!headerSeen) {
            std::optional<Header> header;
            if (name == "IHDR") {
                header = ReadHeader(data, length);
            }
            if (!header) {
                return std::nullopt;
            }
            png.header = *header;
            headerSeen = true;
        } else if (name == "IDAT") {
            if (imageDataEnded || (png.header.colour == kPalette && png.paletteSize == 0)) {
                return std::nullopt;
            }
            png.imageData.emplace_back(reinterpret_cast<const char *>(data), length);
            png.imageDataCrc.push_back(crc);
        } else if (!png.imageData.empty()) {
            imageDataEnded = true;
            if (name == "IEND") {
                return length == 0 ? std::optional(std::move(png)) : std::nullopt;
            }
            if ((type[0] & 0x20) == 0) {
                return std::nullopt;  // a critical chunk after the image data
            }
        } else if (name == "PLTE") {
            if (png.header.colour != kPalette || png.paletteSize != 0 || length == 0 ||
                length % 3 != 0 || length / 3 > (1u << png.header.depth)) {
                return std::nullopt;
            }
            png.paletteSize = length / 3;
            for (size_t i = 0; i < png.paletteSize; ++i) {
                png.palette[i] = Rgb(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
            }
        } else if (name == "tRNS") {
            if (png.header.colour != kPalette || png.paletteSize == 0 || transparencySeen ||
                length > png.paletteSize) {
                return std::nullopt;
            }
            transparencySeen = true;
            for (size_t i = 0; i < length; ++i) {
                png.palette[i].a = data[i];
            }
        } else if ((type[0] & 0x20) == 0) {
            return std::nullopt;  // a critical chunk not known here, or IEND before any data
        }
    }
}

// The image data's zlib stream of totalBytes bytes, inflated as its bytes are asked for.
// Its header is read as the image library reads it (no preset dictionary, a window of at
// most 32 KiB); its deflate data is inflated raw, and its Adler-32 checksum handed to the
// caller, who computes the checksum of the rows in far less time than zlib would.
//
// The image library inflates a row at a time, so that a stream that reaches back further
// than the window its header names fails there. Many rows are inflated here at a time,
// where zlib looks back over all of them, so such a stream is taken only when the whole
// image data fits in its window.
class ImageDataStream {
  public:
    ImageDataStream(const std::vector<std::string_view> &pieces, size_t totalBytes)
        : pieces_(pieces) {
        uint8_t header[2];
        if (!Take(header, sizeof header) || (header[0] << 8 | header[1]) % 31 != 0 ||
            (header[0] & 0x0F) != Z_DEFLATED || (header[1] & 0x20) != 0) {
            return;
        }
        const int windowBits = (header[0] >> 4) + 8;
        if (windowBits > 15 || (windowBits < 15 && totalBytes > (size_t{1} << windowBits))) {
            return;
        }
        open_ = inflateInit2(&z_, -windowBits) == Z_OK;
    }
    ~ImageDataStream() {
        if (open_) {
            inflateEnd(&z_);
        }
    }
    ImageDataStream(const ImageDataStream &) = delete;
    ImageDataStream &operator=(const ImageDataStream &) = delete;

    // Exactly bytes bytes, or false when the stream is damaged or ends before them.
    bool Read(uint8_t *out, size_t bytes) {
        z_.next_out = out;
        z_.avail_out = uInt(bytes);
        while (z_.avail_out > 0) {
            if (!open_ || ended_ || !Step()) {
                return false;
            }
        }
        return true;
    }

    // The stream's Adler-32 checksum when the stream ends here, and no image data follows
    // it.
    std::optional<uint32_t> EndsHere() {
        uint8_t extra = 0;
        z_.next_out = &extra;
        z_.avail_out = 1;
        while (open_ && !ended_) {
            if (!Step() || z_.avail_out == 0) {
                return std::nullopt;
            }
        }
        uint8_t checksum[4];
        if (!open_ || !Take(checksum, sizeof checksum) || z_.avail_in != 0 ||
            !std::all_of(pieces_.begin() + std::ptrdiff_t(next_), pieces_.end(),
                         [](std::string_view piece) { return piece.empty(); })) {
            return std::nullopt;
        }
        return BigEndian32(checksum);
    }

  private:
    bool Feed() {
        while (z_.avail_in == 0) {
            if (next_ == pieces_.size()) {
                return false;
            }
            const std::string_view piece = pieces_[next_++];
            z_.next_in = reinterpret_cast<const Bytef *>(piece.data());
            z_.avail_in = uInt(piece.size());
        }
        return true;
    }
    // Bytes of the stream that are not deflate data: its header and its checksum.
    bool Take(uint8_t *out, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) {
            if (!Feed()) {
                return false;
            }
            out[i] = *z_.next_in++;
            --z_.avail_in;
        }
        return true;
    }
    bool Step() {
        if (!Feed()) {
            return false;
        }
        const int result = inflate(&z_, Z_NO_FLUSH);
        ended_ = result == Z_STREAM_END;
        return result == Z_OK || ended_;
    }

    const std::vector<std::string_view> &pieces_;
    size_t next_ = 0;
    z_stream z_{};
    bool open_ = false;
    bool ended_ = false;
};

uint8_t Paeth(uint8_t left, uint8_t up, uint8_t upLeft) {
    const int p = int(left) + up - upLeft;
    const int toLeft = std::abs(p - left);
    const int toUp = std::abs(p - up);
    const int toUpLeft = std::abs(p - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return left;
    }
    return toUp <= toUpLeft ? up : upLeft;
}

// One row's filter undone in place; above is the row before, already undone, or zeros.
bool Unfilter(uint8_t filter, uint8_t *row, const uint8_t *above, size_t bytes, size_t step) {
    switch (filter) {
        case 0:
            return true;
        case 1:
            for (size_t i = step; i < bytes; ++i) {
                row[i] = uint8_t(row[i] + row[i - step]);
            }
            return true;
        case 2:
            for (size_t i = 0; i < bytes; ++i) {
                row[i] = uint8_t(row[i] + above[i]);
            }
            return true;
        case 3:
            for (size_t i = 0; i < std::min(step, bytes); ++i) {
                row[i] = uint8_t(row[i] + (above[i] >> 1));
            }
            for (size_t i = step; i < bytes; ++i) {
                row[i] = uint8_t(row[i] + ((row[i - step] + above[i]) >> 1));
            }
            return true;
        case 4:
            for (size_t i = 0; i < std::min(step, bytes); ++i) {
                row[i] = uint8_t(row[i] + above[i]);
            }
            for (size_t i = step; i < bytes; ++i) {
                row[i] = uint8_t(row[i] + Paeth(row[i - step], above[i], above[i - step]));
            }
            return true;
        default:
            return false;
    }
}

// A 16-bit sample rounded to 8 bits as the image library rounds it: x * 255 / 65535, to
// nearest (the same for every x as (x * 255 + 32767) / 65535).
inline uint8_t Round16(const uint8_t *sample) {
    const uint32_t x = uint32_t(sample[0]) << 8 | sample[1];
    return uint8_t((x * 255 + 32895) >> 16);
}

// Pixels of one unfiltered row in the picture's colours; false when a palette index is
// past the palette.
class RowConverter {
  public:
    explicit RowConverter(const PngFile &png) : png_(png) {}

    bool Convert(const uint8_t *row, uint32_t count, Rgb *out) const {
        const Header &h = png_.header;
        switch (h.colour) {
            case kGrey:
                if (h.depth == 16) {
                    for (uint32_t x = 0; x < count; ++x, row += 2) {
                        const uint8_t v = Round16(row);
                        out[x] = Rgb(v, v, v);
                    }
                } else if (h.depth == 8) {
                    for (uint32_t x = 0; x < count; ++x) {
                        out[x] = Rgb(row[x], row[x], row[x]);
                    }
                } else {
                    const unsigned top = (1u << h.depth) - 1;
                    for (uint32_t x = 0; x < count; ++x) {
                        const auto v = uint8_t(Packed(row, x) * 255 / top);
                        out[x] = Rgb(v, v, v);
                    }
                }
                return true;
            case kGreyAlpha:
                if (h.depth == 16) {
                    for (uint32_t x = 0; x < count; ++x, row += 4) {
                        const uint8_t v = Round16(row);
                        out[x] = Rgb(v, v, v, Round16(row + 2));
                    }
                } else {
                    for (uint32_t x = 0; x < count; ++x, row += 2) {
                        out[x] = Rgb(row[0], row[0], row[0], row[1]);
                    }
                }
                return true;
            case kColour:
                if (h.depth == 16) {
                    for (uint32_t x = 0; x < count; ++x, row += 6) {
                        out[x] = Rgb(Round16(row), Round16(row + 2), Round16(row + 4));
                    }
                } else {
                    for (uint32_t x = 0; x < count; ++x, row += 3) {
                        out[x] = Rgb(row[0], row[1], row[2]);
                    }
                }
                return true;
            case kColourAlpha:
                if (h.depth == 16) {
                    for (uint32_t x = 0; x < count; ++x, row += 8) {
                        out[x] =
                            Rgb(Round16(row), Round16(row + 2), Round16(row + 4), Round16(row + 6));
                    }
                } else {
                    for (uint32_t x = 0; x < count; ++x, row += 4) {
                        out[x] = Rgb(row[0], row[1], row[2], row[3]);
                    }
                }
                return true;
            default:
                for (uint32_t x = 0; x < count; ++x) {
                    const unsigned index = h.depth == 8 ? row[x] : Packed(row, x);
                    if (index >= png_.paletteSize) {
                        return false;
                    }
                    out[x] = png_.palette[index];
                }
                return true;
        }
    }

  private:
    // Sample x of a row of samples narrower than a byte, the first in the highest bits.
    unsigned Packed(const uint8_t *row, uint32_t x) const {
        const unsigned depth = png_.header.depth;
        const size_t bit = size_t(x) * depth;
        return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
    }

    const PngFile &png_;
};

// A rectangle of the picture stored as rows of its own: the whole picture, or one of
// the seven passes of an interlaced one, whose pixels lie every stepX columns from
// firstX and every stepY rows from firstY.
struct Pass {
    uint32_t firstX, firstY, stepX, stepY;
    uint32_t width = 0;
    uint32_t height = 0;
};

std::vector<Pass> Passes(const Header &header) {
    if (!header.interlaced) {
        return {Pass{0, 0, 1, 1, header.width, header.height}};
    }
    static constexpr std::array<std::array<uint32_t, 4>, 7> kAdam7 = {{{0, 0, 8, 8},
                                                                       {4, 0, 8, 8},
                                                                       {0, 4, 4, 8},
                                                                       {2, 0, 4, 4},
                                                                       {0, 2, 2, 4},
                                                                       {1, 0, 2, 2},
                                                                       {0, 1, 1, 2}}};
    std::vector<Pass> passes;
    for (const auto &[x, y, dx, dy] : kAdam7) {
        Pass pass{x, y, dx, dy};
        pass.width = header.width > x ? (header.width - x + dx - 1) / dx : 0;
        pass.height = header.height > y ? (header.height - y + dy - 1) / dy : 0;
        if (pass.width > 0 && pass.height > 0) {
            passes.push_back(pass);
        }
    }
    return passes;
}

// The rows of the image data, inflated on a thread of their own into a ring of rows while
// the caller's thread undoes their filters and converts them into the picture: the
// inflating, which takes most of the time, goes on meanwhile. A side that fails says so
// and the other stops.
class RowRing {
  public:
    // Rows of up to rowBytes bytes; rows of that length lie one after another, so that
    // several are inflated at once (zlib copies what it gives into its window at every
    // call), about a quarter of the ring.
    explicit RowRing(size_t rowBytes)
        : rowBytes_(rowBytes),
          rows_(uint32_t(std::max<size_t>(kLeastRows, kBytes / rowBytes))),
          storage_(rows_ * rowBytes) {}

    size_t RowBytes() const { return rowBytes_; }
    uint8_t *Row(uint32_t index) { return storage_.data() + (index % rows_) * rowBytes_; }
    // How many rows from index on lie one after another before the ring wraps.
    uint32_t RowsBeforeWrap(uint32_t index) const { return rows_ - index % rows_; }
    uint32_t BatchRows() const { return std::max(1u, rows_ / 4); }

    // The inflating side: rows up to last may be written once the caller is done with
    // the rows rows_ - 1 before it (the row before the caller's is read as the one above).
    bool AwaitRoomFor(uint32_t last) {
        return Await(done_,
                     [&](uint32_t done) { return uint64_t(last) + 2 <= uint64_t(done) + rows_; });
    }
    void Written(uint32_t rows) {
        written_.store(rows, std::memory_order_release);
        written_.notify_one();
    }

    // The converting side.
    bool AwaitRow(uint32_t index) {
        return Await(written_, [&](uint32_t written) { return written > index; });
    }
    void Done(uint32_t rows) {
        done_.store(rows, std::memory_order_release);
        done_.notify_one();
    }

    // Either side: the other stops waiting and stops.
    void Fail() {
        failed_.store(true, std::memory_order_release);
        written_.store(UINT32_MAX, std::memory_order_release);
        written_.notify_one();
        done_.store(UINT32_MAX, std::memory_order_release);
        done_.notify_one();
    }

  private:
    // Waits until the other side's count will do, or a side fails; false on failure.
    template <typename WillDo>
    bool Await(std::atomic<uint32_t> &count, WillDo willDo) {
        uint32_t value = count.load(std::memory_order_acquire);
        while (!willDo(value)) {
            if (failed_.load(std::memory_order_acquire)) {
                return false;
            }
            count.wait(value, std::memory_order_acquire);
            value = count.load(std::memory_order_acquire);
        }
        return !failed_.load(std::memory_order_acquire);
    }

    static constexpr size_t kBytes = size_t{1} << 20;
    static constexpr size_t kLeastRows = 8;
    size_t rowBytes_;
    uint32_t rows_;
    std::vector<uint8_t> storage_;
    std::atomic<uint32_t> written_{0};
    std::atomic<uint32_t> done_{0};
    std::atomic<bool> failed_{false};
};

// Every row of every pass, each with its filter byte, and the stream's end after them;
// the checksum the stream ends with.
std::optional<uint32_t> InflateRows(const PngFile &png, const std::vector<Pass> &passes,
                                    RowRing &ring) {
    size_t totalBytes = 0;
    for (const Pass &pass : passes) {
        totalBytes += pass.height * (1 + png.header.RowBytes(pass.width));
    }
    ImageDataStream stream(png.imageData, totalBytes);
    uint32_t index = 0;
    for (const Pass &pass : passes) {
        const size_t bytes = 1 + png.header.RowBytes(pass.width);
        for (uint32_t j = 0; j < pass.height;) {
            uint32_t rows = 1;
            if (bytes == ring.RowBytes()) {
                rows = std::min({pass.height - j, ring.RowsBeforeWrap(index), ring.BatchRows()});
            }
            if (!ring.AwaitRoomFor(index + rows - 1)) {
                return std::nullopt;
            }
            if (!stream.Read(ring.Row(index), rows * bytes)) {
                ring.Fail();
                return std::nullopt;
            }
            j += rows;
            index += rows;
            ring.Written(index);
        }
    }
    std::optional<uint32_t> checksum = stream.EndsHere();
    if (!checksum) {
        ring.Fail();
    }
    return checksum;
}

// What converting the rows needs besides the ring, allocated before the inflating thread
// starts, so that nothing on the converting side can throw while that thread runs.
struct ConvertingRows {
    explicit ConvertingRows(const Header &header)
        : zeros(header.RowBytes(header.width), 0), passRow(header.interlaced ? header.width : 0) {}

    std::vector<uint8_t> zeros;  // the row above the first row of a pass
    std::vector<Rgb> passRow;    // an interlaced pass's row, before it is spread out
};

// The rows' checksum, Adler-32 of the inflated image data, when every row is converted.
std::optional<uint32_t> ConvertRows(const PngFile &png, const std::vector<Pass> &passes,
                                    RowRing &ring, ConvertingRows &buffers,
                                    DecodedPicture &picture) {
    if (!ImageDataIntact(png)) {
        ring.Fail();
        return std::nullopt;
    }
    uint32_t checksum = 1;
    const Header &header = png.header;
    const RowConverter converter(png);
    const size_t step = header.FilterStep();
    uint32_t index = 0;
    for (const Pass &pass : passes) {
        const size_t rowBytes = header.RowBytes(pass.width);
        const uint8_t *above = buffers.zeros.data();
        for (uint32_t j = 0; j < pass.height; ++j, ++index) {
            if (!ring.AwaitRow(index)) {
                return std::nullopt;
            }
            uint8_t *row = ring.Row(index);
            uint8_t *samples = row + 1;
            checksum = libdeflate_adler32(checksum, row, 1 + rowBytes);
            const uint32_t y = pass.firstY + j * pass.stepY;
            Rgb *out = header.interlaced ? buffers.passRow.data() : picture.Row(y);
            if (!Unfilter(row[0], samples, above, rowBytes, step) ||
                !converter.Convert(samples, pass.width, out)) {
                ring.Fail();
                return std::nullopt;
            }
            if (header.interlaced) {
                Rgb *pictureRow = picture.Row(y);
                for (uint32_t i = 0; i < pass.width; ++i) {
                    pictureRow[pass.firstX + i * pass.stepX] = buffers.passRow[i];
                }
            }
            above = samples;
            ring.Done(index + 1);
        }
    }
    return checksum;
}

}  // namespace

std::optional<DecodedPicture> DecodeWellFormedPng(std::string_view bytes) {
    const std::optional<PngFile> png = ReadChunks(bytes);
    if (!png) {
        return std::nullopt;
    }
    const Header &header = png->header;
    const uint64_t pixels = uint64_t(header.width) * header.height;
    if (pixels > kMaxPicturePixels || (header.depth == 16 && pixels > kLargest16BitPixels)) {
        return std::nullopt;
    }
    const std::vector<Pass> passes = Passes(header);
    DecodedPicture picture = DecodedPicture::ForOverwrite(header.width, header.height);
    RowRing ring(1 + header.RowBytes(header.width));
    ConvertingRows buffers(header);
    std::optional<uint32_t> streamChecksum;
    std::thread inflating;
    try {
        inflating = std::thread([&] { streamChecksum = InflateRows(*png, passes, ring); });
    } catch (const std::system_error &) {
        return std::nullopt;  // no thread to be had: the image library decodes it
    }
    const std::optional<uint32_t> rowsChecksum = ConvertRows(*png, passes, ring, buffers, picture);
    inflating.join();
    if (!rowsChecksum || !streamChecksum || *rowsChecksum != *streamChecksum) {
        return std::nullopt;
    }
    return picture;
}
