#include "controls/HanFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QResource>
#include <QStringList>

QByteArray HanFontData() {
    return QResource(QStringLiteral(":/fonts/KorvexHan.ttf")).uncompressedData();
}

bool UseHanFont(const QList<QFont> &fonts) {
    // Added first: before any text is laid out this is only noted, and fonts resolved
    // before it are resolved anew after it (adding a font empties Qt's font cache).
    if (QFontDatabase::addApplicationFontFromData(HanFontData()) < 0) {
        return false;
    }
    QStringList placed;
    for (const QFont &font : fonts) {
        const QString family = font.family();
        if (placed.contains(family)) {
            continue;
        }
        placed << family;
        // Only the family it resolves to is wanted, not the fallbacks of a merged font,
        // and the engine so made is never the one a window's request finds.
        QFont alone(font);
        alone.setStyleStrategy(QFont::NoFontMerging);
        QFont::insertSubstitutions(family, {QFontInfo(alone).family(), kHanFamily});
    }
    return true;
}
