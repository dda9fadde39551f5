#pragma once

#include "config/SwitchGroups.h"
#include "controls/KorvexDialog.h"

// The P58 DIP switch window (dialog 188): five switches packed into one switch byte, kept
// in Printer.ini as "P58SW".
class CP58DipSetting : public KorvexDialog {
    Q_OBJECT
  public:
    explicit CP58DipSetting(QWidget *parent = nullptr);

  private:
    void sendSwitches();

    SwitchGroup cutter_;
    SwitchGroup cutterMode_;
    SwitchGroup density_;
    SwitchGroup beeper_;
    SwitchGroup cutterWithDrawer_;
};
