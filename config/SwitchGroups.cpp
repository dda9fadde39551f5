/*
 * Creates the radio groups of the switch windows and translates between the checked button and its
 * position. Positions are the button group's ids, counted from 0 in list order.
 */
#include "config/SwitchGroups.h"

#include "controls/KorvexDialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

SwitchGroup AddSwitchGroup(QDialog *dialog, QGridLayout *grid, int row, const QString &caption,
                           const std::vector<std::pair<int, QString>> &buttons,
                           bool buttonsOutside) {
    auto *box = new QGroupBox(caption);
    auto *group = new QButtonGroup(dialog);
    auto *inside = new QHBoxLayout(box);
    auto *outside = new QHBoxLayout;
    int position = 0;
    for (const auto &[id, text] : buttons) {
        auto *radio = WithId(new QRadioButton(text), id);
        group->addButton(radio, position++);
        (buttonsOutside ? outside : inside)->addWidget(radio);
    }
    // Needs at least one button in the list.
    group->button(0)->setChecked(true);
    grid->addWidget(box, row, 0);
    // Added even when empty, so column 1 is taken in every row.
    grid->addLayout(outside, row, 1);
    return {box, group};
}

int Position(const SwitchGroup &group) {
    // Qt returns -1 when nothing is checked.
    const int checked = group.buttons->checkedId();
    return checked < 0 ? 0 : checked;
}

void SetPosition(const SwitchGroup &group, int position) {
    // An unknown position finds no button and changes nothing.
    if (auto *button = group.buttons->button(position)) {
        button->setChecked(true);
    }
}
