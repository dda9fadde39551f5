#include "imaging/decode/PictureDecoder.h"

#include <QImage>
#include <QImageReader>
#include <QString>

namespace {
// Long receipts are sent whole, so the readers' default limit of 256 MB for one decoded
// picture is raised rather than let such a picture decode as empty.
constexpr int kDecodeLimitMegabytes = 2048;

Rgb Channels(QRgb colour) {
    return Rgb{uint8_t(qRed(colour)), uint8_t(qGreen(colour)), uint8_t(qBlue(colour))};
}
}  // namespace

DecodedPicture DecodePictureFile(const std::string &path) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAllocationLimit(kDecodeLimitMegabytes);
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // Straight (not premultiplied) channels, so that a transparent pixel keeps its colour.
    if (image.format() != QImage::Format_ARGB32) {
        image = image.convertToFormat(QImage::Format_ARGB32);
    }
    DecodedPicture picture(uint32_t(image.width()), uint32_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            picture.Set(uint32_t(x), uint32_t(y), Channels(line[x]));
        }
    }
    return picture;
}
