#include "controls/Resources.h"

#include <QPixmapCache>
#include <QString>

namespace {

// Every window shows the icon and a banner: each picture is decoded once and shared
// through Qt's pixmap cache, which lives as long as the application.
QPixmap CachedPixmap(const QString &path) {
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    return QIcon(CachedPixmap(QStringLiteral(":/images/icon128.png")));
}

QPixmap ProgramBitmap(int id) {
    if (id != kBitmapMainBanner && id != kBitmapWindowBanner) {
        return {};
    }
    return CachedPixmap(QStringLiteral(":/images/bitmap%1.bmp").arg(id));
}
