/*
 * Builds the P76E switch window and turns its radio buttons into the byte that goes to the
 * printer. The constructor lays out the groups, then reads the stored byte and checks the matching
 * buttons. Set runs the other way: sendSwitches collects the checked positions, packs them, saves
 * the byte and sends it. Both directions pass through P76ESwitches, so a new switch has to be
 * added to both or its choice is lost.
 */
#include "config/CDIPsetDialog.h"

#include "controls/LongStep.h"
#include "controls/EnterKey.h"
#include "controls/IniReport.h"
#include "config/core/ConfigKeys.h"
#include "config/core/DipSwitches.h"
#include "controls/CXPButton.h"
#include "link/StatusText.h"

#include <QGridLayout>
#include <QGroupBox>

namespace {
QString Caption(const char16_t *chinese, const char16_t *english) {
    return QString::fromStdU16String(Pick(chinese, english));
}
}  // namespace

CDIPsetDialog::CDIPsetDialog(QWidget *parent) : KorvexDialog(parent) {
    setWindowTitle(QStringLiteral("P76E DIP Settings"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    blackMark_ = AddSwitchGroup(this, grid, row++, Caption(u"黑标模式", u"Set BlackMark"),
                                {{1000, QStringLiteral("OFF")}, {1001, QStringLiteral("ON")}});
    cutSelect_ = AddSwitchGroup(this, grid, row++, Caption(u"切刀选择", u"Cut Select"),
                                {{1002, QStringLiteral("OFF")}, {1003, QStringLiteral("ON")}});
    cutMode_ = AddSwitchGroup(this, grid, row++, Caption(u"切刀模式", u"Cut Mode"),
                              {{1004, QStringLiteral("Partial")}, {1005, QStringLiteral("Full")}});
    sigSelect_ = AddSwitchGroup(this, grid, row++, Caption(u"单向选择", u"Sig Select"),
                                {{1006, QStringLiteral("OFF")}, {1039, QStringLiteral("ON")}});
    // ON is listed first, so position 0 means ON here, the reverse of the other ON/OFF groups. The
    // order of the list sets the value; the ids do not.
    doubleByte_ = AddSwitchGroup(this, grid, row++, Caption(u"双字节代码", u"Double Byte"),
                                 {{1040, QStringLiteral("ON")}, {1041, QStringLiteral("OFF")}});
    paper58_ = AddSwitchGroup(this, grid, row++, Caption(u"纸宽58MM选择", u"58mm Select"),
                              {{1042, QStringLiteral("OFF")}, {1043, QStringLiteral("ON")}});
    charsPerLine_ =
        AddSwitchGroup(this, grid, row++, Caption(u"每行打印字符数", u"characters per line"),
                       {{1044, QStringLiteral("40/33CPL")},
                        {1045, QStringLiteral("42/35CPL")},
                        {1046, QStringLiteral("30/25CPL")},
                        {1047, QStringLiteral("33/27CPL")}});
    // The boxes are numbered in the order of the list below, from 1167 for blackMark_ to 1173 for
    // charsPerLine_, so moving a group in it changes the ids.
    int boxId = 1167;
    for (const SwitchGroup *group : {&blackMark_, &cutSelect_, &cutMode_, &sigSelect_, &doubleByte_,
                                     &paper58_, &charsPerLine_}) {
        WithId(group->box, boxId++);
    }

    auto *set = WithId(new CXPButton(Caption(u"设置", u"Set")), 1014);
    grid->addWidget(set, row++, 1);
    connect(set, &QPushButton::clicked, this, &CDIPsetDialog::sendSwitches);

    // Read only once the groups exist, because SetPosition checks buttons that must already be
    // there.
    const P76ESwitches stored = UnpackP76E(SwitchesFromStored(ReadKey(keys::kP76ESwitches)));
    SetPosition(blackMark_, stored.blackMark);
    SetPosition(cutSelect_, stored.cutSelect);
    SetPosition(cutMode_, stored.cutMode);
    SetPosition(sigSelect_, stored.sigSelect);
    SetPosition(doubleByte_, stored.doubleByte);
    SetPosition(paper58_, stored.paper58);
    SetPosition(charsPerLine_, static_cast<int>(stored.charsPerLine));
    new EnterRunsAccept(this);
}

void CDIPsetDialog::sendSwitches() {
    P76ESwitches switches;
    switches.blackMark = Position(blackMark_);
    switches.cutSelect = Position(cutSelect_);
    switches.cutMode = Position(cutMode_);
    switches.sigSelect = Position(sigSelect_);
    switches.doubleByte = Position(doubleByte_);
    switches.paper58 = Position(paper58_);
    // The cast relies on the buttons standing in the order of the enum's values: 33/27CPL is the
    // fourth button, so position 3.
    switches.charsPerLine = static_cast<P76ECharsPerLine>(Position(charsPerLine_));
    const uint8_t byte = PackP76E(switches);
    // The byte is sent whether or not the write succeeded.
    ReportIniWrite(this, WriteKey(keys::kP76ESwitches, StoredSwitchValue(byte)));
    SendInLongStep(this, DipSwitchCommand(byte));
}
