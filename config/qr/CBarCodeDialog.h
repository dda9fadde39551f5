#pragma once

#include "config/qr/core/QrEncoderLibrary.h"
#include "controls/KorvexDialog.h"

#include <QString>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;

// The QR code window: previews the code through the encoder library it loads for each
// preview and prints it with the printer's own QR command.
class CBarCodeDialog : public KorvexDialog {
    Q_OBJECT
  public:
    // encoderLibrary: a bare name is looked for in the program's own folders first, where
    // libEnCodeQr.so is built or installed; a path is loaded as it stands.
    explicit CBarCodeDialog(QWidget *parent = nullptr,
                            std::string encoderLibrary = kEncoderLibraryName);

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    void preview();
    void print();
    void clearText();
    void textEdited();
    // The window's members to and from its controls; writing the controls changes only
    // those that differ, and never counts as a change of the text or a new selection.
    void readControls();
    void writeControls();

    std::string encoderLibrary_;
    // The text with CR LF line breaks, and the two selections as their texts.
    QString text_;
    QString eccLevel_;
    QString scale_;
    bool cut_ = false;
    bool writingControls_ = false;

    QPlainTextEdit *textEdit_ = nullptr;
    QComboBox *eccLevelBox_ = nullptr;
    QComboBox *scaleBox_ = nullptr;
    QCheckBox *cutBox_ = nullptr;
    // Hidden: carries the preview bitmap, whose place and size the painting uses.
    QLabel *previewHolder_ = nullptr;
};
