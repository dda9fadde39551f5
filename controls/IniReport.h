#pragma once

#include "controls/MessageBox.h"
#include "link/Settings.h"
#include "link/SettingsTexts.h"
#include "link/StatusText.h"

#include <QString>

// A setting that could not be written to Printer.ini would silently be lost at the next
// opening; the window says so instead.
inline void ReportIniWrite(QWidget *window, bool written) {
    if (written) {
        return;
    }
    const QString text = QString::fromUtf16(Pick(kSettingsNotWrittenZh, kSettingsNotWrittenEn));
    MessageBox::show(window, text.arg(QString::fromStdString(SettingsPath())), QString(),
                     QMessageBox::Ok, QMessageBox::Warning);
}
