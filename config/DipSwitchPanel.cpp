/*
 * Generates a switch window from a DipTable instead of handwritten groups. The constructor makes
 * one Control per table entry and shows the stored byte; storeAndSend gathers the positions, packs
 * them by the same table, saves and sends. Entry i of the table, controls_ and DipPositions is the
 * same switch throughout, so their order must stay aligned.
 */
#include "config/DipSwitchPanel.h"

#include "controls/IniReport.h"
#include "controls/KorvexDialog.h"
#include "controls/LongStep.h"
#include "link/StatusText.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

#include <string>
#include <utility>

namespace {

// Reads up to the terminating zero, so the table's captions must be zero-terminated.
QString Text(const char16_t *text) {
    return QString::fromUtf16(text);
}

QString Caption(const DipCaption &caption) {
    return QString::fromStdU16String(Pick(caption.chinese, caption.english));
}

}  // namespace

// The table is kept by reference and has to outlive the panel. The new grid becomes the window's
// layout, so the window must not have one already.
DipSwitchPanel::DipSwitchPanel(QDialog *window, const DipTable &table)
    : window_(window), table_(table), grid_(new QGridLayout(window)) {
    int row = 0;
    for (const DipSwitch &dip : table_.switches) {
        Control control;
        if (dip.control == DipControl::List) {
            auto *box = new QGroupBox(Caption(dip.caption));
            // A list has one id for the whole control; the ids of its choices are not used.
            control.list = WithId(new QComboBox, dip.listId);
            for (const DipChoice &choice : dip.choices) {
                control.list->addItem(Text(choice.caption));
            }
            (new QHBoxLayout(box))->addWidget(control.list);
            grid_->addWidget(box, row, 0);
            control.radios.box = box;
        } else {
            std::vector<std::pair<int, QString>> buttons;
            for (const DipChoice &choice : dip.choices) {
                buttons.emplace_back(choice.id, Text(choice.caption));
            }
            control.radios = AddSwitchGroup(window, grid_, row, Caption(dip.caption), buttons,
                                            dip.placement == DipPlacement::ButtonsBeside);
        }
        if (dip.boxId != 0) {
            WithId(control.radios.box, dip.boxId);
        }
        // With ButtonsBeside the radios stay visible next to the hidden box. Other hidden switches
        // disappear whole but still count in positions().
        if (dip.placement != DipPlacement::Shown) {
            control.radios.box->hide();
        }
        controls_.push_back(control);
        ++row;
    }
    show(UnpackSwitches(table_, SwitchesFromStored(ReadKey(table_.key))));
}

DipPositions DipSwitchPanel::positions() const {
    DipPositions positions;
    for (const Control &control : controls_) {
        positions.push_back(control.list != nullptr ? control.list->currentIndex()
                                                    : Position(control.radios));
    }
    return positions;
}

void DipSwitchPanel::show(const DipPositions &positions) {
    // The shorter of the two lengths ends the loop; controls beyond it keep what they show.
    for (size_t i = 0; i < controls_.size() && i < positions.size(); ++i) {
        if (controls_[i].list != nullptr) {
            controls_[i].list->setCurrentIndex(positions[i]);
        } else {
            SetPosition(controls_[i].radios, positions[i]);
        }
    }
}

void DipSwitchPanel::storeAndSend() const {
    const uint8_t byte = PackSwitches(table_, positions());
    ReportIniWrite(window_, WriteKey(table_.key, StoredSwitchValue(byte)));
    SendInLongStep(window_, DipSwitchCommand(byte));
}
