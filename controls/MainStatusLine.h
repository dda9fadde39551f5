#pragma once

#include <QString>

class QLineEdit;

// The main window's status line (edit 1105). Any window, and any thread, may put a text
// into it; from another thread the text is handed over with a queued call. With no main
// window the text goes nowhere.
void ShowInMainStatusLine(const QString &text);
// Puts the current StatusText into the status line.
void ShowStatusTextInMainStatusLine();

// The main window registers its status edit while it exists (nullptr unregisters).
void RegisterMainStatusLine(QLineEdit *edit);
