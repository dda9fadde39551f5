#include "controls/Resources.h"

#include "controls/PicturePixels.h"

#include <QImage>
#include <QPixmapCache>
#include <QResource>
#include <QString>

#include <cstring>

namespace {

// The pixels the build drew, copied into a picture of their own (the resource's bytes
// need not be aligned as a picture's rows must be); a null picture if they do not add up.
QImage PicturePixels(const QString &path) {
    const QByteArray bytes = QResource(path).uncompressedData();
    PicturePixelsHeader header{};
    if (size_t(bytes.size()) < sizeof header) {
        return {};
    }
    std::memcpy(&header, bytes.constData(), sizeof header);
    const auto format = QImage::Format(header.format);
    const qint64 rowLength = qint64(header.width) * 4;
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
        header.width == 0 || header.width > 4096 || header.height == 0 || header.height > 4096 ||
        bytes.size() != qint64(sizeof header) + rowLength * header.height) {
        return {};
    }
    QImage image(int(header.width), int(header.height), format);
    const char *row = bytes.constData() + sizeof header;
    for (int y = 0; y < image.height(); ++y, row += rowLength) {
        std::memcpy(image.scanLine(y), row, size_t(rowLength));
    }
    return image;
}

// Every window shows the icon and a banner: each picture is made once and shared through
// Qt's pixmap cache, which lives as long as the application.
QPixmap CachedPixmap(const QString &path) {
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap = QPixmap::fromImage(PicturePixels(path));
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    return QIcon(CachedPixmap(QStringLiteral(":/images/icon128.pixels")));
}

QPixmap ProgramBitmap(int id) {
    if (id != kBitmapMainBanner && id != kBitmapWindowBanner) {
        return {};
    }
    return CachedPixmap(QStringLiteral(":/images/bitmap%1.pixels").arg(id));
}
