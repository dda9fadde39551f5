#pragma once

#include "config/DipSwitchPanel.h"
#include "controls/KorvexDialog.h"

// The P80 DIP switch window (dialog 189): six switches and the serial speed packed into
// one switch byte, kept in Printer.ini as "P80SW".
class CP80DIPSetting : public KorvexDialog {
    Q_OBJECT
  public:
    explicit CP80DIPSetting(QWidget *parent = nullptr);

  private:
    DipSwitchPanel switches_;
};
