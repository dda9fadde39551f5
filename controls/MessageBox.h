#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// Every message box of the program goes through here, so that a test can read what
// was shown and answer it instead of blocking.
class MessageBox {
  public:
    static QMessageBox::StandardButton show(QWidget *parent, const QString &text,
                                            const QString &title = QString(),
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::Icon icon = QMessageBox::Information);

    // Test mode: boxes are recorded, never shown. The answer is the one set next, or
    // the first of the box's buttons.
    static void setTestMode(bool on);
    static void setNextAnswer(QMessageBox::StandardButton answer);
    static QStringList shownTexts();
    static QStringList takeShownTexts();
};
