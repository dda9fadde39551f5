#include "controls/Resources.h"

#include <QString>

QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/images/icon128.png"));
}

QPixmap ProgramBitmap(int id) {
    if (id != kBitmapMainBanner && id != kBitmapWindowBanner) {
        return {};
    }
    return QPixmap(QStringLiteral(":/images/bitmap%1.bmp").arg(id));
}
