#pragma once

#include "controls/KorvexDialog.h"
#include "imaging/PictureWindowLayout.h"
#include "imaging/core/PictureCommands.h"

#include <QString>

class QButtonGroup;
class QLineEdit;

// NV graphics logo window (dialog 197): a picture stored under the key kc1 kc2 with
// GS 8 L, printed, deleted and all deleted with GS ( L.
class CDlgNvlogo2 : public KorvexDialog {
    Q_OBJECT
  public:
    explicit CDlgNvlogo2(QWidget *parent = nullptr);

  private:
    void readControls();
    void writeControls();
    void choosePicture();
    void download();
    void print();
    void deleteOne();
    void deleteAll();

    QString picturePath_;
    int kc1_ = 48;
    int kc2_ = 48;
    SizeMode sizeMode_ = SizeMode::Normal;
    bool cutAfterPrint_ = true;
    int dataDirection_ = 0;

    StoredImageControls controls_;
    QButtonGroup *dataDirections_;
    QLineEdit *status_;
    QLineEdit *kc1Edit_;
    QLineEdit *kc2Edit_;
};
