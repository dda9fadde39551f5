#pragma once

#include "config/SwitchGroups.h"
#include "controls/KorvexDialog.h"

class QComboBox;

// The P80 DIP switch window (dialog 189): six switches and the serial speed packed into
// one switch byte, kept in Printer.ini as "P80SW".
class CP80DIPSetting : public KorvexDialog {
    Q_OBJECT
  public:
    explicit CP80DIPSetting(QWidget *parent = nullptr);

  private:
    void sendSwitches();

    SwitchGroup cutter_;
    SwitchGroup beep_;
    SwitchGroup paper58_;
    SwitchGroup chineseMode_;
    SwitchGroup charsPerLine_;
    SwitchGroup cutterWithDrawer_;
    QComboBox *speed_;
};
