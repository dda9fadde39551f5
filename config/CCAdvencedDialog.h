#pragma once

#include "controls/KorvexDialog.h"

class QCheckBox;
class QComboBox;

// The advanced settings window (dialog 140): the printer's own setting commands, the
// code-page chart, the barcode samples, a raw file send, and the openers of the other
// configuration windows.
class CCAdvencedDialog : public KorvexDialog {
    Q_OBJECT
  public:
    explicit CCAdvencedDialog(QWidget *parent = nullptr);

    // Enter does nothing here; "Voltar" and the close box end the window.
    void accept() override {}

  private:
    void sendCodePage();
    void sendSensitivity();
    void printCodePageChart();
    void printBarcodeSample();
    void sendFile();
    void storeTextCodePage();

    QComboBox *codePage_;
    QComboBox *density_;
    QComboBox *speed_;
    QComboBox *width_;
    QComboBox *barcodeType_;
    QComboBox *barcodeHeight_;
    QComboBox *beeper_;
    QComboBox *sensitivity_;
    QComboBox *secondSensitivity_;
    QCheckBox *sendSecondSensitivity_;
    QComboBox *textCodePage_;
};
