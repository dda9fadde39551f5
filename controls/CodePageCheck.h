#pragma once

#include <string>

class QWidget;

// A character that the code page in use cannot hold reaches the printer as "?". Before
// such a text is sent the window says which characters would be lost and asks; true when
// nothing is lost or the user chose to send anyway.
bool ConfirmTextForCodePage(QWidget *window, const std::u16string &text, int codePage);
