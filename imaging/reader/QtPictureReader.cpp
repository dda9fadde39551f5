#include "imaging/reader/QtPictureReader.h"

#include "imaging/reader/PngDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace {

// Qt counts its limit in megabytes of decoded picture, at 32 bits per pixel.
constexpr int kDecodeLimitMegabytes = int((kMaxPicturePixels * 4) >> 20);

// The bytes stay the caller's; the reader only looks at them.
class BytesReader {
  public:
    explicit BytesReader(std::string_view bytes)
        : data_(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()))), buffer_(&data_) {
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        reader_.setAllocationLimit(kDecodeLimitMegabytes);
    }
    QImageReader &reader() { return reader_; }

  private:
    QByteArray data_;
    QBuffer buffer_;
    QImageReader reader_;
};

std::optional<PictureSize> HeaderSize(std::string_view bytes) {
    BytesReader source(bytes);
    const QSize size = source.reader().size();
    if (size.width() <= 0 || size.height() <= 0) {
        return std::nullopt;
    }
    return PictureSize{uint32_t(size.width()), uint32_t(size.height())};
}

// A well-formed PNG file is decoded by the program itself, as Qt would decode it, in
// half the time; any other goes to Qt.
std::optional<DecodedPicture> Decode(std::string_view bytes) {
    if (std::optional<DecodedPicture> picture = DecodeWellFormedPng(bytes)) {
        return picture;
    }
    return DecodeWithQt(bytes);
}

}  // namespace

// The decoded image's own buffer becomes the picture's pixels: Qt's 32-bit ARGB pixels
// are laid out as Rgb is.
std::optional<DecodedPicture> DecodeWithQt(std::string_view bytes) {
    BytesReader source(bytes);
    QImage image = source.reader().read();
    if (image.isNull()) {
        return std::nullopt;
    }
    // Straight (not premultiplied) channels, so that a transparent pixel keeps its colour.
    // RGB32 is ARGB32 with every pixel opaque.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32) {
        image.convertTo(QImage::Format_ARGB32);
    }
    const auto width = uint32_t(image.width());
    const auto height = uint32_t(image.height());
    if (image.isNull() || image.bytesPerLine() != qsizetype(width) * qsizetype(sizeof(Rgb))) {
        return std::nullopt;
    }
    auto *owner = new QImage(std::move(image));
    auto *pixels = reinterpret_cast<Rgb *>(owner->bits());
    return DecodedPicture(width, height,
                          PixelArray(pixels, size_t(width) * height, owner,
                                     [](void *image) { delete static_cast<QImage *>(image); }));
}

const PictureReader &QtPictureReader() {
    static const PictureReader reader{HeaderSize, Decode};
    return reader;
}

QImage PictureImage(const DecodedPicture &picture) {
    return PictureImage(DecodedPicture(picture));
}

QImage PictureImage(DecodedPicture &&picture) {
    if (picture.pixels.empty()) {
        return QImage();
    }
    // Shown in its own colours: every pixel opaque, as RGB32 requires.
    for (Rgb &pixel : picture.pixels) {
        pixel.a = 255;
    }
    auto *owner = new DecodedPicture(std::move(picture));
    return QImage(
        reinterpret_cast<uchar *>(owner->pixels.data()), int(owner->width), int(owner->height),
        qsizetype(owner->width) * qsizetype(sizeof(Rgb)), QImage::Format_RGB32,
        [](void *picture) { delete static_cast<DecodedPicture *>(picture); }, owner);
}
