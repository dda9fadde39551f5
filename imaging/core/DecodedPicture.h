#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// One pixel: its colour channels, and an alpha byte that nothing here reads. The bytes lie
// in the order of the image library's 32-bit ARGB pixels on this (little-endian) machine,
// blue first, so that a picture the library decoded is taken over as it is, without a
// second conversion or copy. The decoders of this program write alpha 255.
struct Rgb {
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
    uint8_t a = 255;

    constexpr Rgb() = default;
    constexpr Rgb(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : b(blue), g(green), r(red), a(alpha) {}
};
static_assert(sizeof(Rgb) == 4 && std::is_trivially_copyable_v<Rgb>);
static_assert(std::endian::native == std::endian::little,
              "Rgb follows the byte order of 32-bit ARGB pixels on a little-endian machine");

// The pixels of one picture, row after row. It owns them: storage of its own, or a buffer
// an image library filled, kept alive by an owner released with the pixels. A copy is a
// copy of the pixels.
class PixelArray {
  public:
    using Release = void (*)(void *owner);

    PixelArray() = default;
    // count pixels, every one of them colour.
    PixelArray(size_t count, Rgb colour);
    // count pixels whose values the caller writes, every one, before any is read.
    static PixelArray ForOverwrite(size_t count);
    // count pixels at pixels, which stay valid until release(owner) is called.
    PixelArray(Rgb *pixels, size_t count, void *owner, Release release);

    PixelArray(const PixelArray &other);
    PixelArray &operator=(const PixelArray &other);
    PixelArray(PixelArray &&other) noexcept;
    PixelArray &operator=(PixelArray &&other) noexcept;
    ~PixelArray();

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Rgb *data() { return data_; }
    const Rgb *data() const { return data_; }
    Rgb *begin() { return data_; }
    Rgb *end() { return data_ + size_; }
    const Rgb *begin() const { return data_; }
    const Rgb *end() const { return data_ + size_; }
    Rgb &operator[](size_t i) { return data_[i]; }
    const Rgb &operator[](size_t i) const { return data_[i]; }

  private:
    void Free() noexcept;

    Rgb *data_ = nullptr;
    size_t size_ = 0;
    void *owner_ = nullptr;
    Release release_ = nullptr;
};

// A picture as the conversion sees it: top-left pixel first, rows from top to bottom.
struct DecodedPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    PixelArray pixels;  // width * height, row after row

    DecodedPicture() = default;
    // A picture of the given size, every pixel white.
    DecodedPicture(uint32_t width, uint32_t height);
    DecodedPicture(uint32_t width, uint32_t height, PixelArray pixels)
        : width(width), height(height), pixels(std::move(pixels)) {}
    // A picture of the given size for a decoder that writes every pixel.
    static DecodedPicture ForOverwrite(uint32_t width, uint32_t height);

    const Rgb &At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
    void Set(uint32_t x, uint32_t y, Rgb colour) { pixels[size_t(y) * width + x] = colour; }
    Rgb *Row(uint32_t y) { return pixels.data() + size_t(y) * width; }
    const Rgb *Row(uint32_t y) const { return pixels.data() + size_t(y) * width; }
};
