#pragma once

#include "config/DipSwitchPanel.h"
#include "controls/KorvexDialog.h"

// The P58 DIP switch window (dialog 188): five switches packed into one switch byte, kept
// in Printer.ini as "P58SW".
class CP58DipSetting : public KorvexDialog {
    Q_OBJECT
  public:
    explicit CP58DipSetting(QWidget *parent = nullptr);

  private:
    DipSwitchPanel switches_;
};
