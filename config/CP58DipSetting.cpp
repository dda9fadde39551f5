/*
 * Shows the P58 switches as radio groups and sends the chosen ones as a single byte. The
 * constructor creates the groups first and then checks the buttons that match the stored byte.
 * Pressing Set makes sendSwitches read the groups back, pack them into a P58Switches, save the
 * byte and send it.
 */
#include "config/CP58DipSetting.h"

#include "controls/LongStep.h"
#include "controls/EnterKey.h"
#include "controls/IniReport.h"
#include "config/core/ConfigKeys.h"
#include "config/core/DipSwitches.h"

#include <QGridLayout>
#include <QPushButton>

CP58DipSetting::CP58DipSetting(QWidget *parent) : KorvexDialog(parent) {
    setWindowTitle(QStringLiteral("P58 DIP Settings"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    cutter_ = AddSwitchGroup(this, grid, row++, QStringLiteral("Select cutter"),
                             {{1000, QStringLiteral("OFF")}, {1001, QStringLiteral("ON")}});
    cutterMode_ =
        AddSwitchGroup(this, grid, row++, QStringLiteral("Cutter mode"),
                       {{1002, QStringLiteral("Partial")}, {1003, QStringLiteral("Full")}});
    density_ = AddSwitchGroup(this, grid, row++, QStringLiteral("Print density"),
                              {{1004, QStringLiteral("Light")}, {1005, QStringLiteral("Dark")}});
    // The ids jump from 1006 to 1039, which does no harm: the position is counted from the list
    // order, so No is 0 and Yes is 1.
    beeper_ = AddSwitchGroup(this, grid, row++, QStringLiteral("Select beeper"),
                             {{1006, QStringLiteral("No")}, {1039, QStringLiteral("Yes")}});
    cutterWithDrawer_ =
        AddSwitchGroup(this, grid, row++, QStringLiteral("Cutter with drawer"),
                       {{1040, QStringLiteral("No")}, {1041, QStringLiteral("Yes")}});

    auto *set = WithId(new QPushButton(QStringLiteral("Set")), 1014);
    grid->addWidget(set, row++, 1);
    connect(set, &QPushButton::clicked, this, &CP58DipSetting::sendSwitches);

    // A position without a button is ignored by SetPosition, which leaves the first button
    // checked.
    const P58Switches stored = UnpackP58(SwitchesFromStored(ReadKey(keys::kP58Switches)));
    SetPosition(cutter_, stored.cutter);
    SetPosition(cutterMode_, stored.cutterMode);
    SetPosition(density_, stored.density);
    SetPosition(beeper_, stored.beeper);
    SetPosition(cutterWithDrawer_, stored.cutterWithDrawer);
    new EnterRunsAccept(this);
}

void CP58DipSetting::sendSwitches() {
    P58Switches switches;
    switches.cutter = Position(cutter_);
    switches.cutterMode = Position(cutterMode_);
    switches.density = Position(density_);
    switches.beeper = Position(beeper_);
    switches.cutterWithDrawer = Position(cutterWithDrawer_);
    // One packed byte serves both the ini file and the command, so what is stored matches what is
    // sent.
    const uint8_t byte = PackP58(switches);
    ReportIniWrite(this, WriteKey(keys::kP58Switches, StoredSwitchValue(byte)));
    SendInLongStep(this, DipSwitchCommand(byte));
}
