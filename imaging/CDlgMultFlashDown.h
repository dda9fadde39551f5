#pragma once

#include "controls/KorvexDialog.h"
#include "imaging/core/PictureCommands.h"

#include <array>

class QLineEdit;

// Multiple logo download (dialog 203): up to six pictures in one FS q, stored by the
// printer as images 1 to n in slot order.
class CDlgMultFlashDown : public KorvexDialog {
    Q_OBJECT
  public:
    explicit CDlgMultFlashDown(QWidget *parent = nullptr);

  private:
    void chooseSlot(int slot);
    void download();

    std::array<QLineEdit *, kMultiLogoSlots> paths_{};
};
