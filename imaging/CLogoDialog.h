#pragma once

#include "controls/KorvexDialog.h"
#include "imaging/PictureWindowLayout.h"
#include "imaging/core/PictureCommands.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

// Logo download and print (dialog 141): a picture stored as the printer's NV logo with
// FS q, printed with FS p, erased with a blank logo.
class CLogoDialog : public KorvexDialog {
    Q_OBJECT
  public:
    explicit CLogoDialog(QWidget *parent = nullptr);

  private:
    void readControls();
    void choosePicture();
    void download();
    void print();
    void erase();
    void openMultipleLogos();

    QString picturePath_;
    SizeMode sizeMode_ = SizeMode::Normal;
    bool cutAfterPrint_ = true;
    bool showPath_ = true;
    int pictureSlot_ = 0;

    StoredImageControls controls_;
    QButtonGroup *pictureSlots_;
    QCheckBox *showPathBox_;
    QLineEdit *status_;
    QLineEdit *pathEdit_;
};
