#include "imaging/reader/QtPictureReader.h"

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

std::optional<DecodedPicture> Decode(std::string_view bytes) {
    BytesReader source(bytes);
    QImage image = source.reader().read();
    if (image.isNull()) {
        return std::nullopt;
    }
    // Straight (not premultiplied) channels, so that a transparent pixel keeps its colour.
    if (image.format() != QImage::Format_ARGB32) {
        image = image.convertToFormat(QImage::Format_ARGB32);
    }
    DecodedPicture picture(uint32_t(image.width()), uint32_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            picture.Set(
                uint32_t(x), uint32_t(y),
                Rgb{uint8_t(qRed(line[x])), uint8_t(qGreen(line[x])), uint8_t(qBlue(line[x]))});
        }
    }
    return picture;
}

}  // namespace

const PictureReader &QtPictureReader() {
    static const PictureReader reader{HeaderSize, Decode};
    return reader;
}

QImage PictureImage(const DecodedPicture &picture) {
    QImage image(int(picture.width), int(picture.height), QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    for (uint32_t y = 0; y < picture.height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (uint32_t x = 0; x < picture.width; ++x) {
            const Rgb &c = picture.At(x, y);
            line[x] = qRgb(c.r, c.g, c.b);
        }
    }
    return image;
}
