#pragma once

#include "config/SwitchGroups.h"
#include "config/core/DipSwitches.h"

#include <vector>

class QComboBox;
class QDialog;
class QGridLayout;

// The switches of a DIP window, built from its table into a new grid of the window: one
// row per switch, top to bottom. They open showing the byte kept in Printer.ini.
class DipSwitchPanel {
  public:
    DipSwitchPanel(QDialog *window, const DipTable &table);

    QGridLayout *grid() const { return grid_; }
    // The first grid row below the switches.
    int rowAfter() const { return static_cast<int>(controls_.size()); }

    // The window's Set: the byte of the chosen switches is stored (a failed write is
    // reported) and sent.
    void storeAndSend() const;

  private:
    // Every switch has its box; radios have their buttons, a list its list.
    struct Control {
        SwitchGroup radios{};
        QComboBox *list = nullptr;
    };

    DipPositions positions() const;
    void show(const DipPositions &positions);

    QDialog *window_;
    const DipTable &table_;
    QGridLayout *grid_;
    std::vector<Control> controls_;
};
