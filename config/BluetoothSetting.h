#pragma once

#include "controls/KorvexDialog.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// The Bluetooth window (dialog 187): the module's name and pairing PIN, and a further
// command typed by the user, sent in one pass-through block.
class BluetoothSetting : public KorvexDialog {
    Q_OBJECT
  public:
    explicit BluetoothSetting(QWidget *parent = nullptr);

  private:
    void sendSettings();

    QCheckBox *includeName_;
    QLineEdit *name_;
    QCheckBox *includePin_;
    QLineEdit *pin_;
    QCheckBox *includeUserCommand_;
    QPlainTextEdit *userCommand_;
};
