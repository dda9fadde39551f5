/*
 * Draws characters with Qt into one-bit cells the size of the printer's fonts A and B, and keeps
 * every drawn cell for reuse. Glyphs::Load registers a Chinese and a Latin font file and builds
 * the object from the two families it settles on; the constructor then sizes one font for each
 * pairing of printer font and cell width. FarCell looks a character up in the cache and calls Draw
 * on a miss. The object holds the ids of the registered files and removes them when it is
 * destroyed, and a Qt GUI application must exist before loading.
 */
#include "tools/virtual-printer/render/Glyphs.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <filesystem>
#include <functional>

namespace vprinter {

namespace {

int CellWidth(bool fontB, bool wide) {
    return (fontB ? kFontBCellWidth : kFontACellWidth) * (wide ? 2 : 1);
}

int CellHeight(bool fontB) {
    return fontB ? kFontBCellHeight : kFontACellHeight;
}

// Pixel size at which a face's advance fills the cell: the ideograph's advance is one
// em, the Latin face's is measured.
QFont SizedFont(const QString &family, bool fontB, bool wide) {
    QFont font(family);
    font.setStyleStrategy(QFont::PreferMatch);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setPixelSize(100);
    // Measured at 100 pixels and scaled in proportion: an advance of 60 and a target of 12 dots
    // give 12 * 100 / 60 = 20 pixels.
    const double advanceAt100 = QFontMetricsF(font).horizontalAdvance(QChar(wide ? u'田' : u'M'));
    // Ideographs keep a dot of space on either side, like the printer's own font.
    const int target = CellWidth(fontB, wide) - (wide ? 2 : 0);
    // Rounded down so that the face is not sized past its cell, and held at 1 because Qt takes no
    // pixel size of zero.
    font.setPixelSize(std::max(1, static_cast<int>(std::floor(target * 100 / advanceAt100))));
    return font;
}

// Compares a narrow and a broad Latin letter. For a Chinese face this tests its Latin part, not
// its ideographs.
bool IsMonospaced(const QFont &font) {
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(QChar(u'i')) == metrics.horizontalAdvance(QChar(u'W'));
}

// The first file of the list that loads and offers a family that pick accepts; every
// file added to the font database is listed in ids.
QString LoadFamily(const std::vector<std::string> &files,
                   const std::function<QString(const QStringList &)> &pick, std::string &tried,
                   std::vector<int> &ids) {
    for (const std::string &file : files) {
        tried += "\n  " + file;
        if (!std::filesystem::exists(file)) {
            tried += " (missing)";
            continue;
        }
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file));
        if (id < 0) {
            tried += " (not a font Qt can load)";
            continue;
        }
        // Noted before the face is judged, so a file that loads but is turned down below is still
        // removed later.
        ids.push_back(id);
        QString family = pick(QFontDatabase::applicationFontFamilies(id));
        QFont font(family);
        // Qt silently substitutes another family when it cannot supply the one asked for;
        // comparing the resolved name catches that.
        if (family.isEmpty() || QFontInfo(font).family() != family || !IsMonospaced(font)) {
            tried += " (no monospaced face)";
            continue;
        }
        return family;
    }
    return {};
}

// Returns the first Mono family ending in " SC", else the first Mono family of any kind, else an
// empty string, which LoadFamily counts as a failure of that file.
QString PickCjkMono(const QStringList &families) {
    QString pick;
    for (const QString &family : families) {
        if (!family.contains(QLatin1String("Mono"))) {
            continue;
        }
        // Simplified Chinese forms first: the printer's double-byte mode is GBK.
        if (family.endsWith(QLatin1String(" SC"))) {
            return family;
        }
        if (pick.isEmpty()) {
            pick = family;
        }
    }
    return pick;
}

QString PickFirst(const QStringList &families) {
    return families.isEmpty() ? QString() : families.front();
}

}  // namespace

// The order is the preference: LoadFamily stops at the first file with a usable family.
std::vector<std::string> DefaultCjkFontFiles() {
    return {
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",  // fonts-noto-cjk
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",          // fonts-wqy-microhei
    };
}

std::vector<std::string> DefaultLatinFontFiles() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};  // fonts-dejavu-core
}

// Both ends of a range are included. U+7530 falls in 4E00-9FFF and is wide, while U+FF61, just
// past FF60, is narrow. Draw takes both the cell width and the font from this answer, so a changed
// range changes both.
bool IsWideCharacter(char32_t c) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr Range kWide[] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
    };
    for (const Range &range : kWide) {
        if (c >= range.first && c <= range.last) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<Glyphs> Glyphs::Load(const std::vector<std::string> &cjkFontFiles,
                                     const std::vector<std::string> &latinFontFiles,
                                     std::string &error) {
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication, so one test covers the two cases.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) {
        error =
            "the receipt renderer draws text with Qt and needs a QGuiApplication "
            "(QT_QPA_PLATFORM=offscreen where there is no display)";
        return nullptr;
    }
    std::string tried;
    std::vector<int> ids;
    // Holds ids by reference and so sees files added after this point; if the Latin font fails,
    // the Chinese one is removed as well.
    const auto giveBack = [&ids] {
        for (const int id : ids) {
            QFontDatabase::removeApplicationFont(id);
        }
    };
    const QString cjk = LoadFamily(cjkFontFiles, PickCjkMono, tried, ids);
    if (cjk.isEmpty()) {
        giveBack();
        error = "no monospaced font with Chinese characters could be loaded; tried:" + tried +
                "\ninstall fonts-noto-cjk or fonts-wqy-microhei";
        return nullptr;
    }
    // Keeps the Chinese font files out of the message about the Latin ones.
    tried.clear();
    const QString latin = LoadFamily(latinFontFiles, PickFirst, tried, ids);
    if (latin.isEmpty()) {
        giveBack();
        error = "no monospaced font for the code-page characters could be loaded; tried:" + tried +
                "\ninstall fonts-dejavu-core";
        return nullptr;
    }
    // The new object takes over the ids, and giveBack must not run after this.
    return std::unique_ptr<Glyphs>(new Glyphs(cjk, latin, std::move(ids)));
}

Glyphs::Glyphs(const QString &cjkFamily, const QString &latinFamily, std::vector<int> fontIds)
    : fontIds_(std::move(fontIds)) {
    // The first index is the printer font, the second is 1 for wide characters; Draw reads the
    // table with the same two flags.
    for (const bool fontB : {false, true}) {
        fonts_[fontB][0] = SizedFont(latinFamily, fontB, false);
        fonts_[fontB][1] = SizedFont(cjkFamily, fontB, true);
    }
}

Glyphs::~Glyphs() {
    for (const int id : fontIds_) {
        QFontDatabase::removeApplicationFont(id);
    }
}

// Returns the cached cell, drawing it on first use. For characters below kNearCharacters it also
// leaves the cell's address in near_, so an entry must not be erased from cells_ while that
// pointer is in use.
const Dots &Glyphs::FarCell(char32_t c, bool fontB) {
    const Dots **near = c < kNearCharacters ? &near_[fontB ? 1 : 0][c] : nullptr;
    // The lowest bit is the font: U+0041 gets key 0x82 in font A and 0x83 in font B. Widening
    // before the shift keeps the top bit of the character.
    const uint64_t key = (static_cast<uint64_t>(c) << 1) | (fontB ? 1 : 0);
    auto found = cells_.find(key);
    if (found == cells_.end()) {
        found = cells_.emplace(key, Draw(c, fontB)).first;
    }
    // The map's entries stay where they are as it grows.
    if (near != nullptr) {
        *near = &found->second;
    }
    return found->second;
}

Dots Glyphs::Draw(char32_t c, bool fontB) const {
    const bool wide = IsWideCharacter(c);
    const int width = CellWidth(fontB, wide);
    const int height = CellHeight(fontB);
    const QFont &font = fonts_[fontB][wide];
    // Characters above U+FFFF become a surrogate pair here, which a single QChar could not hold.
    const QString text = QString::fromUcs4(&c, 1);

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The enclosing block ends the painter before the pixels are read back.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The face's line box is centred in the cell.
        const QFontMetricsF metrics(font);
        // With a height of 24, an ascent of 18.6 and a descent of 4.4 this is 0.5 + 18.6 = 19.1,
        // which is rounded to row 19 when drawn.
        const double baseline =
            (height - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
        // Negative when the text is wider than the cell; the image then cuts off both sides.
        const double x = (width - metrics.horizontalAdvance(text)) / 2;
        painter.drawText(QPointF(x, std::round(baseline)), text);
    }
    Dots dots(width, height);
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // Smoothed edges are reduced to one bit: grey 127 becomes a dot, 128 stays white. The
            // new Dots starts out blank, so white needs no write.
            if (qGray(line[x]) < 128) {
                dots.Set(x, y);
            }
        }
    }
    return dots;
}

}  // namespace vprinter
