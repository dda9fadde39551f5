#include "imaging/core/PictureHeaders.h"

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1A\n", 8);
constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;

uint8_t At(std::string_view bytes, size_t at) {
    return uint8_t(bytes[at]);
}
uint32_t BigEndian16(std::string_view bytes, size_t at) {
    return uint32_t(At(bytes, at)) << 8 | At(bytes, at + 1);
}
uint32_t BigEndian32(std::string_view bytes, size_t at) {
    return BigEndian16(bytes, at) << 16 | BigEndian16(bytes, at + 2);
}
uint32_t LittleEndian16(std::string_view bytes, size_t at) {
    return uint32_t(At(bytes, at)) | uint32_t(At(bytes, at + 1)) << 8;
}

// Start-of-frame markers C0 to CF, except DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameMarker(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}
// Markers without a length: TEM and the restart markers.
bool IsStandalone(uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

struct JpegWalk {
    std::optional<PictureSize> size;
    bool complete = false;
};

// Segment by segment from the start-of-image marker; an embedded thumbnail lies inside
// an application segment and is stepped over with it.
JpegWalk WalkJpeg(std::string_view bytes) {
    JpegWalk walk;
    if (bytes.size() < 4 || At(bytes, 0) != kMarker || At(bytes, 1) != kStartOfImage) {
        return walk;
    }
    bool scanned = false;
    size_t at = 2;
    while (at + 2 <= bytes.size()) {
        if (At(bytes, at) != kMarker) {
            return walk;
        }
        const uint8_t marker = At(bytes, at + 1);
        if (marker == kMarker) {  // fill byte
            ++at;
            continue;
        }
        at += 2;
        if (marker == kEndOfImage) {
            walk.complete = scanned && walk.size.has_value();
            return walk;
        }
        if (IsStandalone(marker)) {
            continue;
        }
        if (at + 2 > bytes.size()) {
            return walk;
        }
        const size_t length = BigEndian16(bytes, at);
        if (length < 2 || at + length > bytes.size()) {
            return walk;
        }
        if (IsFrameMarker(marker) && !walk.size && length >= 7) {
            walk.size = PictureSize{BigEndian16(bytes, at + 5), BigEndian16(bytes, at + 3)};
        }
        at += length;
        if (marker == kStartOfScan) {
            scanned = true;
            // Compressed data up to the next marker; FF 00 is a data byte, FF D0 to FF D7
            // restart markers inside the data.
            while (at + 1 < bytes.size() &&
                   !(At(bytes, at) == kMarker && At(bytes, at + 1) != 0 &&
                     !(At(bytes, at + 1) >= 0xD0 && At(bytes, at + 1) <= 0xD7))) {
                ++at;
            }
        }
    }
    return walk;
}

struct GifWalk {
    std::optional<PictureSize> size;
    bool complete = false;
};

// Data sub-blocks from at up to and with their empty terminator; npos when cut short.
size_t SkipSubBlocks(std::string_view bytes, size_t at) {
    while (at < bytes.size()) {
        const size_t length = At(bytes, at);
        if (length == 0) {
            return at + 1;
        }
        at += 1 + length;
    }
    return std::string_view::npos;
}

size_t ColourTableBytes(uint8_t flags) {
    return (flags & 0x80) != 0 ? 3 * (size_t(2) << (flags & 0x07)) : 0;
}

GifWalk WalkGif(std::string_view bytes) {
    GifWalk walk;
    if (bytes.size() < 13 || (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a")) {
        return walk;
    }
    walk.size = PictureSize{LittleEndian16(bytes, 6), LittleEndian16(bytes, 8)};
    size_t at = 13 + ColourTableBytes(At(bytes, 10));
    while (at < bytes.size()) {
        const uint8_t introducer = At(bytes, at);
        if (introducer == 0x21) {  // extension: label, then sub-blocks
            at = SkipSubBlocks(bytes, at + 2);
        } else if (introducer == 0x2C) {  // image: descriptor, colour table, code size, data
            if (at + 10 > bytes.size()) {
                return walk;
            }
            at = SkipSubBlocks(bytes, at + 10 + ColourTableBytes(At(bytes, at + 9)) + 1);
            walk.complete = at != std::string_view::npos;
            return walk;
        } else {  // the trailer before any image, or no block at all
            return walk;
        }
    }
    return walk;
}

}  // namespace

PictureFormat IdentifyPictureFormat(std::string_view bytes) {
    if (bytes.starts_with("BM")) {
        return PictureFormat::Bmp;
    }
    if (bytes.starts_with(kPngSignature)) {
        return PictureFormat::Png;
    }
    if (bytes.starts_with("\xFF\xD8\xFF")) {
        return PictureFormat::Jpeg;
    }
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) {
        return PictureFormat::Gif;
    }
    return PictureFormat::Other;
}

std::optional<PictureSize> PngHeaderSize(std::string_view bytes) {
    if (bytes.size() < 24 || !bytes.starts_with(kPngSignature) || bytes.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    return PictureSize{BigEndian32(bytes, 16), BigEndian32(bytes, 20)};
}

bool PngIsComplete(std::string_view bytes) {
    // Each chunk: its length (at most 2^31 - 1), its type, its data and a checksum.
    constexpr size_t kChunkFrame = 12;
    constexpr uint32_t kLongestChunk = 0x7FFFFFFF;
    if (!bytes.starts_with(kPngSignature)) {
        return false;
    }
    size_t at = kPngSignature.size();
    while (bytes.size() - at >= kChunkFrame) {
        const uint32_t length = BigEndian32(bytes, at);
        if (length > kLongestChunk || bytes.size() - at - kChunkFrame < length) {
            return false;
        }
        if (bytes.substr(at + 4, 4) == "IEND") {
            return true;
        }
        at += kChunkFrame + length;
    }
    return false;
}

std::optional<PictureSize> JpegHeaderSize(std::string_view bytes) {
    return WalkJpeg(bytes).size;
}

bool JpegIsComplete(std::string_view bytes) {
    return WalkJpeg(bytes).complete;
}

std::optional<PictureSize> GifHeaderSize(std::string_view bytes) {
    return WalkGif(bytes).size;
}

bool GifIsComplete(std::string_view bytes) {
    return WalkGif(bytes).complete;
}
