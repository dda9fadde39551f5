#pragma once

#include <QFont>

// While the main window is built and first painted, the program's default font is the
// window's own. Qt's text boxes lay out their empty text in the default font as they are
// made, which loads that font when it is not the window's; nothing of the start draws in
// it. Call before the window is built; the window puts the usual default font back after
// its first paint (TakeUsualDefaultFont).
void UseWindowFontUntilFirstPaint(const QFont &windowFont);

// The program's default font outside its start, to be put back as the start ends: the one
// before UseWindowFontUntilFirstPaint (whose start is then over), else the default font as
// it is.
QFont TakeUsualDefaultFont();
