#pragma once

#include "controls/MessageBox.h"
#include "link/Settings.h"
#include "link/StatusText.h"

#include <QString>

// A setting that could not be written to Printer.ini would silently be lost at the next
// opening; the window says so instead.
inline void ReportIniWrite(QWidget *window, bool written) {
    if (written) {
        return;
    }
    const QString text = QString::fromStdU16String(
        Pick(u"无法写入设置文件 %1，设置未保存！",
             u"The settings file %1 could not be written; the setting was not saved!"));
    MessageBox::show(window, text.arg(QString::fromStdString(SettingsPath())), QString(),
                     QMessageBox::Ok, QMessageBox::Warning);
}
