#pragma once

#include <cstdint>

// A picture's size in pixels as its file's header gives it.
struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;

    uint64_t Pixels() const { return uint64_t(width) * height; }
    bool operator==(const PictureSize &) const = default;
};

// A receipt picture never needs more pixels than this; a header that claims more would
// cost gigabytes before a single dot is printed.
inline constexpr uint64_t kMaxPicturePixels = uint64_t(64) << 20;
