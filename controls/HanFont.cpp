#include "controls/HanFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QResource>
#include <QScreen>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace {
// Each family the Chinese font was placed after, with the family it resolves to.
QHash<QString, QString> &ResolvedFamilies() {
    static QHash<QString, QString> families;
    return families;
}

bool &HanFontAdded() {
    static bool added = false;
    return added;
}

// The family fontconfig matches for the given font's family, style and size: for an
// alias such as "Sans Serif", the installed face it stands for. Asked of fontconfig
// itself, which is what Qt asks when it loads the font, so that no font is loaded for it.
QString MatchedFamily(const QFont &font) {
    FcPattern *pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return font.family();
    }
    const QByteArray family = font.family().toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double pixelSize = font.pixelSize() > 0 ? font.pixelSize()
                             : screen != nullptr
                                 ? font.pointSizeF() * screen->logicalDotsPerInchY() / 72
                                 : font.pointSizeF();
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(font.weight()));
    FcPatternAddInteger(pattern, FC_SLANT,
                        font.style() == QFont::StyleNormal ? FC_SLANT_ROMAN : FC_SLANT_ITALIC);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    QString matched = font.family();
    FcChar8 *name = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
        matched = QString::fromUtf8(reinterpret_cast<const char *>(name));
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return matched;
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
        if (!ResolvedFamilies().contains(family)) {
            ResolvedFamilies().insert(family, MatchedFamily(font));
        }
    }
    QFont application = QGuiApplication::font();
    application.setFamily(ResolvedFamily(application.family()));
    QGuiApplication::setFont(application);
    HanFontAdded() = true;
    return true;
}

void UseHanFontInDefaultFont(const QFont &font) {
    QGuiApplication::setFont(HanFontAdded() ? WithHanFont(font) : font);
    // A window without a platform window yet is told by a posted event.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationFontChange);
}

QFont WithHanFont(QFont font) {
    QStringList families = font.families();
    if (!families.contains(kHanFamily)) {
        families.append(kHanFamily);
    }
    font.setFamilies(families);
    return font;
}

QString ResolvedFamily(const QString &family) {
    return ResolvedFamilies().value(family, family);
}
