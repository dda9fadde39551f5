#pragma once

#include "config/DipSwitchPanel.h"
#include "controls/KorvexDialog.h"

// The P76E DIP switch window (dialog 185): seven switches packed into one switch byte,
// kept in Printer.ini as "P76ESW".
class CDIPsetDialog : public KorvexDialog {
    Q_OBJECT
  public:
    explicit CDIPsetDialog(QWidget *parent = nullptr);

  private:
    DipSwitchPanel switches_;
};
