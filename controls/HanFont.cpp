#include "controls/HanFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QResource>

QByteArray HanFontData() {
    return QResource(QStringLiteral(":/fonts/KorvexHan.ttf")).uncompressedData();
}

bool UseHanFont(const QList<QFont> &fonts) {
    for (const QFont &font : fonts) {
        // Only the family it resolves to is wanted, not the fallbacks of a merged font.
        QFont alone(font);
        alone.setStyleStrategy(QFont::NoFontMerging);
        const QString resolved = QFontInfo(alone).family();
        for (const QString &family : font.families()) {
            QFont::insertSubstitutions(family, {resolved, kHanFamily});
        }
    }
    // Adding a font empties Qt's font cache: every font, even one resolved before, is
    // resolved anew with the substitutions.
    return QFontDatabase::addApplicationFontFromData(HanFontData()) >= 0;
}
