/*
 * Builds PNG files in memory for tests, well formed or with one chosen flaw, using zlib only for
 * compression and checksums. PngOfForm fills a PngForm, PngImageData turns its samples into
 * filtered rows (pass by pass when interlaced), Zlib compresses them and PngFileAround wraps the
 * stream in chunks; PngFile runs the last three steps. Because PngFileAround takes any stream, a
 * header can be paired with data that doesn't match it. DamagedPngFiles relies on that, and
 * otherwise patches bytes of a finished file or recompresses altered rows. The samples are
 * computed from a constant seed, so the same form gives the same file on every run.
 */
#pragma once

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// PNG files of every form, written here without an image library: any colour type and
// bit depth, a palette and transparency, interlaced or not, each row through one of the
// five filters in turn, the image data in as many IDAT chunks as asked.

struct PngForm {
    // PngRows indexes samples by width and height without checking, so change these together with
    // samples. Only a form handed straight to PngFileAround may disagree, since just its header
    // fields, palette and extra chunks are read there.
    uint32_t width = 1;
    uint32_t height = 1;
    uint8_t colour = 2;  // 0 grey, 2 colour, 3 palette, 4 grey and alpha, 6 colour and alpha
    uint8_t depth = 8;
    bool interlaced = false;
    // width * height * channels samples, row after row, each below 1 << depth.
    std::vector<uint16_t> samples;
    std::vector<std::array<uint8_t, 3>> palette;  // written when not empty
    std::string transparency;                     // tRNS data, written when not empty
    // An upper bound, at least 1 because PngFileAround divides by it: a stream of 8 bytes in 4
    // pieces is cut into 3, 3 and 2.
    size_t pieces = 1;                            // IDAT chunks
    std::vector<std::pair<std::string, std::string>> ancillary;  // chunks before IDAT
};

inline unsigned PngChannels(uint8_t colour) {
    return colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
}

inline std::string PngBigEndian(uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// The checksum covers the type and the data but not the length, hence the 4 bytes skipped. It is
// computed from whatever is passed in, so a flaw put into the data beforehand still gets a
// matching checksum.
inline std::string PngChunk(std::string_view type, std::string_view data) {
    std::string chunk = PngBigEndian(uint32_t(data.size()));
    chunk += type;
    chunk += data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(chunk.data() + 4), uInt(chunk.size() - 4));
    return chunk + PngBigEndian(uint32_t(crc));
}

inline std::string Zlib(const std::string &raw, int windowBits = 15) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can write
    // the whole stream; total_out then trims the string to what was written.
    std::string out(deflateBound(&z, uLong(raw.size())), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.data()));
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Samples of every value the depth allows, in no simple order; palette indices stay in
// a palette of paletteSize entries.
inline std::vector<uint16_t> PngSamples(const PngForm &png, size_t paletteSize = 0) {
    const size_t count = size_t(png.width) * png.height * PngChannels(png.colour);
    // Palette indices stop at the palette's size, other samples at the depth's range: 65536 for 16
    // bits, hence the 32-bit limit.
    const uint32_t limit = paletteSize > 0 ? uint32_t(paletteSize) : 1u << png.depth;
    std::vector<uint16_t> samples(count);
    uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        // Smooth runs now and then, so that every filter has something to do.
        samples[i] = uint16_t((i % 7 < 3 ? i * 37 : state >> 8) % limit);
    }
    return samples;
}

// Picks the neighbour closest to left + up - upLeft, with ties going to left, then up. For 10, 20
// and 15 the estimate is 15, the distances are 5, 5 and 0, and upLeft wins. The arguments are ints
// so that the estimate can go below 0 or above 255.
inline uint8_t PngPaeth(int left, int up, int upLeft) {
    const int p = left + up - upLeft;
    const int a = std::abs(p - left), b = std::abs(p - up), c = std::abs(p - upLeft);
    return uint8_t(a <= b && a <= c ? left : b <= c ? up : upLeft);
}

// The rows of a rectangle of samples, packed, each behind its filter byte.
inline void PngRows(const PngForm &png, uint32_t firstX, uint32_t firstY, uint32_t stepX,
                    uint32_t stepY, uint32_t &rowCount, std::string &raw) {
    const unsigned channels = PngChannels(png.colour);
    const unsigned bits = channels * png.depth;
    // Filters compare a byte with the matching byte one pixel to the left: 8 bytes back for four
    // 16-bit channels, 1 byte back when pixels are smaller than a byte.
    const size_t step = bits >= 8 ? bits / 8 : 1;
    // Local to the call, so each interlace pass starts again with a row of zeros above it, as PNG
    // filtering requires.
    std::string above;
    for (uint32_t y = firstY; y < png.height; y += stepY) {
        std::string row;
        unsigned filled = 0;
        for (uint32_t x = firstX; x < png.width; x += stepX) {
            for (unsigned c = 0; c < channels; ++c) {
                const uint16_t v = png.samples[(size_t(y) * png.width + x) * channels + c];
                if (png.depth == 16) {
                    row += char(v >> 8);
                    row += char(v);
                } else if (png.depth == 8) {
                    row += char(v);
                } else {
                    if (filled % 8 == 0) {
                        row += '\0';
                    }
                    // Samples fill a byte from its high bits down: at depth 2, the samples 1, 2, 3
                    // are shifted by 6, 4 and 2 and give 0x6C. Unused low bits at the end of a row
                    // stay zero.
                    row.back() = char(uint8_t(row.back()) | v << (8 - png.depth - filled % 8));
                    filled += png.depth;
                }
            }
        }
        if (row.empty()) {
            return;  // an empty pass has no rows at all
        }
        if (above.empty()) {
            above.assign(row.size(), '\0');
        }
        // The counter belongs to the caller and runs on through the passes, so short passes don't
        // all begin with filter 0. With 23 rows the first pass has 3 (y = 0, 8, 16), and the
        // second starts with filter 3.
        const uint8_t filter = uint8_t(rowCount++ % 5);
        std::string filtered(1, char(filter));
        for (size_t i = 0; i < row.size(); ++i) {
            const int left = i >= step ? uint8_t(row[i - step]) : 0;
            const int up = uint8_t(above[i]);
            const int upLeft = i >= step ? uint8_t(above[i - step]) : 0;
            const int predicted = filter == 1   ? left
                                  : filter == 2 ? up
                                  : filter == 3 ? (left + up) / 2
                                  : filter == 4 ? PngPaeth(left, up, upLeft)
                                                : 0;
            // The difference wraps modulo 256: 5 with a prediction of 10 is stored as 251.
            // Predictions come from the unfiltered bytes, which is why above keeps row and not
            // filtered.
            filtered += char(uint8_t(row[i]) - predicted);
        }
        raw += filtered;
        above = row;
    }
}

// The uncompressed image data: every row of every pass with its filter byte.
inline std::string PngImageData(const PngForm &png) {
    std::string raw;
    uint32_t rowCount = 0;
    if (!png.interlaced) {
        PngRows(png, 0, 0, 1, 1, rowCount, raw);
        return raw;
    }
    // Each pass is first x, first y, step x, step y, and together they visit every pixel once. A 3
    // x 2 picture gets 1 pixel from each of the first, fourth and sixth passes and 3 from the
    // last; the others add nothing.
    static constexpr uint32_t kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                              {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                              {0, 1, 1, 2}};
    for (const auto &pass : kAdam7) {
        PngRows(png, pass[0], pass[1], pass[2], pass[3], rowCount, raw);
    }
    return raw;
}

inline std::string PngHeaderData(const PngForm &png) {
    return PngBigEndian(png.width) + PngBigEndian(png.height) + char(png.depth) + char(png.colour) +
           '\0' + '\0' + char(png.interlaced ? 1 : 0);
}

// The file, around the given compressed image data.
inline std::string PngFileAround(const PngForm &png, const std::string &stream) {
    std::string file("\x89PNG\r\n\x1A\n", 8);
    file += PngChunk("IHDR", PngHeaderData(png));
    // These go before the palette, and the palette before its transparency and the image data,
    // because PNG prescribes that order.
    for (const auto &[type, data] : png.ancillary) {
        file += PngChunk(type, data);
    }
    if (!png.palette.empty()) {
        std::string entries;
        for (const auto &entry : png.palette) {
            entries.append(reinterpret_cast<const char *>(entry.data()), 3);
        }
        file += PngChunk("PLTE", entries);
    }
    if (!png.transparency.empty()) {
        file += PngChunk("tRNS", png.transparency);
    }
    // The added 1 rounds up and keeps the piece above zero, so the loop always advances.
    const size_t piece = stream.size() / png.pieces + 1;
    for (size_t at = 0; at < stream.size(); at += piece) {
        file += PngChunk("IDAT", stream.substr(at, piece));
    }
    return file + PngChunk("IEND", "");
}

inline std::string PngFile(const PngForm &png) {
    return PngFileAround(png, Zlib(PngImageData(png)));
}

// A picture of the given form, its samples spread over every value.
inline PngForm PngOfForm(uint8_t colour, uint8_t depth, uint32_t width, uint32_t height,
                         bool interlaced = false) {
    PngForm png;
    png.width = width;
    png.height = height;
    png.colour = colour;
    png.depth = depth;
    png.interlaced = interlaced;
    if (colour == 3) {
        // At 8 bits the palette has 200 entries rather than 256; smaller depths get a full one. It
        // must be filled before PngSamples is called, which keeps the indices inside it.
        const size_t entries = std::min<size_t>(size_t{1} << depth, 200);
        for (size_t i = 0; i < entries; ++i) {
            png.palette.push_back({uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 31)});
        }
    }
    png.samples = PngSamples(png, png.palette.size());
    return png;
}

// The decoder tests expect DecodeWellFormedPng to refuse every one of these, whatever the flag;
// where damaged is true, DecodePictureBytes must also report PictureProblem::Damaged.
struct DamagedPng {
    const char *name;
    std::string file;
    bool damaged;  // false: a flaw that an image library may pass over
};

// Where the first chunk of the type starts (its length).
inline size_t PngChunkAt(const std::string &file, std::string_view type) {
    // The type has to occur in the file, and its letters must not turn up earlier in another
    // chunk's data.
    return file.find(type) - 4;
}

inline uint32_t PngGetBigEndian(const std::string &file, size_t at) {
    return uint32_t(uint8_t(file[at])) << 24 | uint32_t(uint8_t(file[at + 1])) << 16 |
           uint32_t(uint8_t(file[at + 2])) << 8 | uint8_t(file[at + 3]);
}

inline void PngPutBigEndian(std::string &file, size_t at, uint32_t value) {
    file.replace(at, 4, PngBigEndian(value));
}

inline std::string WithChecksumWrong(std::string file, std::string_view type) {
    const size_t at = PngChunkAt(file, type);
    // Skips length, type and data to flip one bit in the checksum's first byte. For IHDR that is 8
    // + 8 + 13 = byte 29.
    file[at + 8 + PngGetBigEndian(file, at)] ^= 1;
    return file;
}

// The zlib stream of raw with a window of 2^(8 + windowCode) bytes named in its header.
inline std::string ZlibNamingWindow(const std::string &raw, unsigned windowCode) {
    // Compressed with a 512-byte window, whatever size the header is made to name afterwards.
    std::string stream = Zlib(raw, 9);
    stream[0] = char(windowCode << 4 | Z_DEFLATED);
    // Keeps the level and dictionary bits and recomputes the low five, so that both header bytes,
    // read as one number, divide by 31. For code 0, 0x08C0 is 2240, which leaves 8; adding 23
    // gives 2263 = 31 * 73.
    unsigned flags = uint8_t(stream[1]) & 0xE0;
    flags += (31 - (uint8_t(stream[0]) * 256 + flags) % 31) % 31;
    stream[1] = char(flags);
    return stream;
}

// Damaged and doubtful PNG files, each one flaw in a picture that is fine without it.
inline std::vector<DamagedPng> DamagedPngFiles() {
    PngForm png = PngOfForm(2, 8, 37, 23);
    png.pieces = 3;
    const std::string raw = PngImageData(png);
    const std::string stream = Zlib(raw);
    const std::string good = PngFileAround(png, stream);

    std::vector<DamagedPng> files;
    const auto add = [&files](const char *name, std::string file, bool damaged = true) {
        files.push_back({name, std::move(file), damaged});
    };
    add("CutInTheSignature", good.substr(0, 5));
    add("CutInTheHeader", good.substr(0, 20));
    add("CutInTheImageData", good.substr(0, good.size() / 2));
    // The end chunk is 12 bytes: length, type and checksum, without data.
    add("WithoutItsEnd", good.substr(0, good.size() - 12));
    add("HeaderChecksumWrong", WithChecksumWrong(good, "IHDR"));
    add("ImageDataChecksumWrong", WithChecksumWrong(good, "IDAT"));
    add("EndChecksumWrong", WithChecksumWrong(good, "IEND"));
    std::string file = good;
    PngPutBigEndian(file, PngChunkAt(file, "IDAT"), 0x7FFFFFF0);
    add("ChunkLongerThanTheFile", file);

    // Only the header changes here; the stream still holds the true 37 x 23 picture. Each case
    // starts from a fresh copy so that flaws don't add up.
    PngForm lying = png;
    lying.height += 1;
    add("HeaderClaimsARowMore", PngFileAround(lying, stream));
    lying = png;
    lying.width += 1;
    add("HeaderClaimsAColumnMore", PngFileAround(lying, stream));
    lying = png;
    lying.height -= 1;
    add("HeaderClaimsARowLess", PngFileAround(lying, stream), false);
    lying = png;
    lying.width = 0;
    add("HeaderOfNoWidth", PngFileAround(lying, stream));
    lying = png;
    lying.depth = 3;
    add("DepthThatNoFormHas", PngFileAround(lying, stream));

    // Filters run from 0 to 4. The altered rows are compressed again, so the checksums match and
    // the filter byte is the only flaw.
    std::string badFilter = raw;
    badFilter[0] = 5;
    add("UnknownRowFilter", PngFileAround(png, Zlib(badFilter)));
    std::string badSum = stream;
    // The stream ends in its own 4-byte checksum. The chunk checksums are computed afterwards and
    // still match.
    badSum.back() = char(badSum.back() ^ 1);
    add("StreamChecksumWrong", PngFileAround(png, badSum));
    add("StreamCutShort", PngFileAround(png, stream.substr(0, stream.size() - 10)));
    add("StreamWithoutItsChecksum", PngFileAround(png, stream.substr(0, stream.size() - 4)));
    add("StreamOfARowMore", PngFileAround(png, Zlib(raw + raw.substr(0, raw.size() / png.height))),
        false);
    add("BytesAfterTheStream", PngFileAround(png, stream + "xyz"), false);
    add("NotAZlibStream", PngFileAround(png, "\x78\x9C" + raw));

    // Rows of 300 bytes alike: the stream reaches 300 bytes back, past a window of 256.
    PngForm repeated;
    repeated.width = 299;
    repeated.height = 4;
    repeated.colour = 0;
    std::string row(1, '\0');
    for (int i = 0; i < 299; ++i) {
        row += char(i * 73 % 251);
    }
    const std::string rows = row + row + row + row;
    add("StreamReachingPastItsWindow", PngFileAround(repeated, ZlibNamingWindow(rows, 0)), false);
    // Code 8 names 65536 bytes, twice the largest window zlib allows.
    add("StreamNamingNoWindow", PngFileAround(repeated, ZlibNamingWindow(rows, 8)));

    PngForm extra = png;
    // A capital first letter marks a chunk as critical, one that a decoder may not skip if it
    // doesn't know it.
    extra.ancillary = {{"QRST", "critical"}};
    add("UnknownCriticalChunk", PngFile(extra));
    extra.ancillary = {{"gAMA", std::string("\0\0\xB1\x8F", 4)}};
    add("AncillaryChunkChecksumWrong", WithChecksumWrong(PngFile(extra), "gAMA"), false);
    extra.ancillary = {{"gA1A", std::string("\0\0\xB1\x8F", 4)}};
    add("ChunkNameNotLetters", PngFile(extra));

    PngForm palette = PngOfForm(3, 4, 19, 5);
    PngForm noPalette = palette;
    noPalette.palette.clear();
    add("PaletteMissing", PngFile(noPalette));
    PngForm shortPalette = palette;
    // The samples still use indices up to 15, while only 0 to 5 have an entry.
    shortPalette.palette.resize(6);
    add("IndexPastThePalette", PngFile(shortPalette), false);
    PngForm longTransparency = palette;
    longTransparency.transparency = std::string(palette.palette.size() + 1, '\x80');
    add("TransparencyLongerThanThePalette", PngFile(longTransparency), false);
    PngForm greyPalette = PngOfForm(0, 8, 19, 5);
    greyPalette.palette = {{1, 2, 3}};
    add("PaletteInAGreyPicture", PngFile(greyPalette), false);
    return files;
}
