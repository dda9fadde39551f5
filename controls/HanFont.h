#pragma once

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>

// The program's Chinese font: the glyphs of WenQuanYi Micro Hei, the face fontconfig falls
// back to for Chinese in these windows, for just the CJK characters of the program's own
// texts and printable Latin-1, made at build time from its sources. The main window's menu
// bar, whose titles mix both, is drawn in it.
inline const QString kHanFamily = QStringLiteral("Korvex Han");

// The font file, read in place from the program's image.
QByteArray HanFontData();

// Adds the font and learns the face each given font's family resolves to (each family
// once); the application's default font then asks for the face its family resolved to
// (the same face, size and style). Call once, after the application object is made and
// before any window is built. False when the font could not be added: the usual fallback
// then draws every text.
bool UseHanFont(const QList<QFont> &fonts);

// Makes the given font the default font, with the Chinese font after its face, for every
// window that draws with it: Latin text keeps its font and Chinese text is drawn without
// fontconfig's fallback search or a system collection of every ideograph; a character it
// lacks still falls back as before. Qt looks up the fallback list of a font that names a
// second family when it first lays out text in it, so the program calls this once its
// main window has first painted. The windows not yet shown (the menus) have the change
// when it returns. When UseHanFont could not add the font, the given font alone.
void UseHanFontInDefaultFont(const QFont &font);

// The font with the Chinese font after its own families. A font without it asks Qt for
// no fallback list until a character it lacks is drawn.
QFont WithHanFont(QFont font);

// The family UseHanFont found the given one to resolve to; the family itself when
// UseHanFont was not given it. A font that asks for it finds its face at once, in every
// script, without resolving an alias such as "Sans Serif" again.
QString ResolvedFamily(const QString &family);
