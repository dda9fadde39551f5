#pragma once

#include <QString>

#include <utility>
#include <vector>

class QButtonGroup;
class QDialog;
class QGridLayout;
class QGroupBox;

// A titled group of radio buttons, one per position (0 the first button). The first
// button starts checked.
struct SwitchGroup {
    QGroupBox *box;
    QButtonGroup *buttons;
};

// Adds the group to the grid at the row; the buttons are laid out inside the box, or
// beside it when the box alone is hidden (buttonsOutside), so that they stay visible.
SwitchGroup AddSwitchGroup(QDialog *dialog, QGridLayout *grid, int row, const QString &caption,
                           const std::vector<std::pair<int, QString>> &buttons,
                           bool buttonsOutside = false);

// The checked position, 0 when none is checked.
int Position(const SwitchGroup &group);
void SetPosition(const SwitchGroup &group, int position);
