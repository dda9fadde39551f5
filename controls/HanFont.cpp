#include "controls/HanFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QResource>
#include <QStringList>

namespace {
// Each family the Chinese font was placed after, with the family it resolves to.
QHash<QString, QString> &ResolvedFamilies() {
    static QHash<QString, QString> families;
    return families;
}
}  // namespace

QByteArray HanFontData() {
    return QResource(QStringLiteral(":/fonts/KorvexHan.ttf")).uncompressedData();
}

bool UseHanFont(const QList<QFont> &fonts) {
    // Added first: before any text is laid out this is only noted, and fonts resolved
    // before it are resolved anew after it (adding a font empties Qt's font cache).
    if (QFontDatabase::addApplicationFontFromData(HanFontData()) < 0) {
        return false;
    }
    for (const QFont &font : fonts) {
        const QString family = font.family();
        if (ResolvedFamilies().contains(family)) {
            continue;
        }
        // Only the family it resolves to is wanted, not the fallbacks of a merged font,
        // and the engine so made is never the one a window's request finds.
        QFont alone(font);
        alone.setStyleStrategy(QFont::NoFontMerging);
        const QString resolved = QFontInfo(alone).family();
        QFont::insertSubstitutions(family, {resolved, kHanFamily});
        QFont::insertSubstitutions(resolved, {kHanFamily});
        ResolvedFamilies().insert(family, resolved);
    }
    return true;
}

QString ResolvedFamily(const QString &family) {
    return ResolvedFamilies().value(family, family);
}
