#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Adds the program's Chinese font for the fonts the program names at start (once a
// process, as the program does); false when it could not be added.
bool UseProgramHanFont();

// The characters of the texts a window shows (its controls, titles, list entries, menus)
// that neither the control's own font nor the program's Chinese font holds, each as
// "U+XXXX in <text>"; empty when every text is drawn without a system fallback.
QStringList CharactersMissingFromHanFont(QWidget *window);
