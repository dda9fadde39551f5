#pragma once

#include "imaging/commands/PictureCommands.h"

#include <QString>

class QLineEdit;
class QWidget;

// What the picture windows share around their sends.

// Closes the printer's network connection if one is open; the windows do this around
// their downloads so that each one reaches the printer on a fresh connection.
void CloseNetworkConnection();

// The fixed pauses between commands; they block the window thread on purpose.
void Pause(int milliseconds);

// One block through SendToPrinter; StatusText holds the outcome.
bool SendBlock(const Block &block);

QString PickText(const char16_t *chinese, const char16_t *english);
void ShowStatusText(QLineEdit *statusEdit);
// Puts the message into StatusText and shows it in a message box.
void ReportInBox(QWidget *window, const char16_t *chinese, const char16_t *english, bool withIcon);

// A stored image's print: the print block, then, only when it went out, the line feeds
// and (when cutting) the cut; the success text follows a sent print block.
void SendStoredImagePrint(const Block &printBlock, bool cut);
