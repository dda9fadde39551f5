/*
 * Manages the pixel storage of decoded pictures. A PixelArray holds its pixels together with an
 * owner pointer and the function that releases it, so storage from elsewhere can be adopted as
 * well as its own malloc blocks. Copies allocate fresh storage through ForOverwrite; moves hand
 * over the owner and leave the source empty.
 */
#include "imaging/core/DecodedPicture.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace {
void FreeOwnStorage(void *owner) {
    std::free(owner);
}
}  // namespace

// The pixels are not initialised; the caller must write each before reading it.
PixelArray PixelArray::ForOverwrite(size_t count) {
    if (count == 0) {
        return {};
    }
    // Keeps the byte count in malloc from wrapping to a small block.
    if (count > SIZE_MAX / sizeof(Rgb)) {
        throw std::bad_alloc();
    }
    // Rgb is trivially copyable, so the allocation itself gives the pixels their life.
    void *storage = std::malloc(count * sizeof(Rgb));
    if (storage == nullptr) {
        throw std::bad_alloc();
    }
    return PixelArray(static_cast<Rgb *>(storage), count, storage, FreeOwnStorage);
}

PixelArray::PixelArray(size_t count, Rgb colour) : PixelArray(ForOverwrite(count)) {
    std::fill(begin(), end(), colour);
}

PixelArray::PixelArray(Rgb *pixels, size_t count, void *owner, Release release)
    : data_(pixels), size_(count), owner_(owner), release_(release) {}

PixelArray::PixelArray(const PixelArray &other) : PixelArray(ForOverwrite(other.size_)) {
    std::copy(other.begin(), other.end(), begin());
}

PixelArray &PixelArray::operator=(const PixelArray &other) {
    // The copy is complete before the old pixels are released, so a failed allocation leaves this
    // array unchanged.
    if (this != &other) {
        *this = PixelArray(other);
    }
    return *this;
}

PixelArray::PixelArray(PixelArray &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      owner_(std::exchange(other.owner_, nullptr)),
      release_(std::exchange(other.release_, nullptr)) {}

PixelArray &PixelArray::operator=(PixelArray &&other) noexcept {
    if (this != &other) {
        Free();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        owner_ = std::exchange(other.owner_, nullptr);
        release_ = std::exchange(other.release_, nullptr);
    }
    return *this;
}

PixelArray::~PixelArray() {
    Free();
}

void PixelArray::Free() noexcept {
    // Clearing the fields afterwards makes a second Free harmless; an empty array has no release
    // function.
    if (release_ != nullptr) {
        release_(owner_);
    }
    data_ = nullptr;
    size_ = 0;
    owner_ = nullptr;
    release_ = nullptr;
}

// Starts white. The product is taken in size_t, not in 32 bits.
DecodedPicture::DecodedPicture(uint32_t width, uint32_t height)
    : width(width), height(height), pixels(size_t(width) * height, Rgb{255, 255, 255}) {}

DecodedPicture DecodedPicture::ForOverwrite(uint32_t width, uint32_t height) {
    return DecodedPicture(width, height, PixelArray::ForOverwrite(size_t(width) * height));
}
