#pragma once

#include "config/SwitchGroups.h"

#include <QDialog>

// The paper-saving window (dialog 208): four functions, each applied to the printer by
// its own button. It keeps the platform's own colours.
class DlgSettingSavePaper : public QDialog {
    Q_OBJECT
  public:
    explicit DlgSettingSavePaper(QWidget *parent = nullptr);

  private:
    SwitchGroup topBlank_;
    SwitchGroup blankLines_;
    SwitchGroup lineSpacing_;
    SwitchGroup barcodeHeight_;
};
