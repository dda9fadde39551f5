#pragma once

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>

// The program's Chinese font: the glyphs of WenQuanYi Micro Hei, the face fontconfig falls
// back to for Chinese in these windows, for just the CJK characters of the program's own
// texts and printable ASCII, made at build time from its sources. The main window's menu
// bar, whose titles mix both, is drawn in it.
inline const QString kHanFamily = QStringLiteral("Korvex Han");

// The font file, read in place from the program's image.
QByteArray HanFontData();

// Adds the font and places it first among the fallbacks of the given fonts' families
// (each family once), right after the family it resolves to, and first among that
// family's own fallbacks, so that Latin text keeps its font and Chinese text is drawn
// without fontconfig's fallback search or a system collection of every ideograph. A
// character it lacks still falls back as before. The application's default font then asks
// for the face its family resolved to (the same face, size and style), so that the texts
// of every window share the fallbacks Qt looks up for that face. Call once, after the
// application object is made and before any window is built. False when the font could
// not be added: the usual fallback then draws every text.
bool UseHanFont(const QList<QFont> &fonts);

// The family UseHanFont found the given one to resolve to; the family itself when
// UseHanFont did not place it. A font that asks for it finds its face at once, in every
// script, without resolving an alias such as "Sans Serif" again.
QString ResolvedFamily(const QString &family);
