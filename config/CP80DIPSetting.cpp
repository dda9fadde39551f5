/*
 * Builds the P80 window, whose byte holds a serial speed from a list besides the radio switches.
 * The constructor creates the controls, hides two of the group boxes and loads the stored byte
 * into all of them. Set calls sendSwitches, which reads every control back, hidden ones included,
 * then packs, saves and sends the byte.
 */
#include "config/CP80DIPSetting.h"

#include "controls/LongStep.h"
#include "controls/EnterKey.h"
#include "controls/IniReport.h"
#include "config/core/ConfigKeys.h"
#include "config/core/DipSwitches.h"
#include "controls/Resources.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CP80DIPSetting::CP80DIPSetting(QWidget *parent) : KorvexDialog(parent) {
    setWindowTitle(QStringLiteral("Quvra Printer Tools"));
    setWindowIcon(ProgramIcon());
    auto *grid = new QGridLayout(this);
    int row = 0;
    // SIM comes first here and in the paper group, so it is position 0, while in the beep group it
    // is position 1. Swapping the buttons would invert the stored meaning.
    cutter_ = AddSwitchGroup(this, grid, row++, QStringLiteral("Guilhotina"),
                             {{1000, QStringLiteral("SIM")}, {1001, QStringLiteral("Não")}});
    beep_ = AddSwitchGroup(this, grid, row++, QStringLiteral("Beep"),
                           {{1002, QStringLiteral("Não")}, {1003, QStringLiteral("SIM")}});
    paper58_ = AddSwitchGroup(this, grid, row++, QStringLiteral("Papel 58mm"),
                              {{1004, QStringLiteral("SIM")}, {1005, QStringLiteral("Não")}});
    chineseMode_ = AddSwitchGroup(this, grid, row++, QStringLiteral("Chinese mode"),
                                  {{1006, QStringLiteral("YES")}, {1039, QStringLiteral("NO")}});
    // The radios lie inside this box and vanish with it. The group must still exist: it carries
    // the stored position through to the next Set unchanged.
    chineseMode_.box->hide();
    charsPerLine_ =
        AddSwitchGroup(this, grid, row++, QStringLiteral("Caracteres por Linha(FonteA/B)"),
                       {{1040, QStringLiteral("48/64")}, {1041, QStringLiteral("42/56")}});
    cutterWithDrawer_ =
        AddSwitchGroup(this, grid, row++, QStringLiteral("Cutter with drawer"),
                       {{1042, QStringLiteral("NO")}, {1043, QStringLiteral("YES")}}, true);
    // Only the frame and its title disappear. The buttons were laid out beside the box (the true
    // above), so the user can still choose.
    cutterWithDrawer_.box->hide();

    auto *speedBox = new QGroupBox(QStringLiteral("Velocidade de Transmssão COM"));
    speed_ = WithId(new QComboBox, 1020);
    // The index in this list is the value cast to and from P80Speed, so the order matters: 38400
    // is index 2.
    speed_->addItems({QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                      QStringLiteral("115200")});
    (new QHBoxLayout(speedBox))->addWidget(speed_);
    grid->addWidget(speedBox, row++, 0);

    auto *set = WithId(new QPushButton(QStringLiteral("Definir")), 1014);
    grid->addWidget(set, row++, 1);

    auto *banner = new QLabel;
    banner->setPixmap(ProgramBitmap(kBitmapWindowBanner));
    // Spans both columns, below the Set button.
    grid->addWidget(banner, row++, 0, 1, 2);
    connect(set, &QPushButton::clicked, this, &CP80DIPSetting::sendSwitches);

    const P80Switches stored = UnpackP80(SwitchesFromStored(ReadKey(keys::kP80Switches)));
    SetPosition(cutter_, stored.cutter);
    SetPosition(beep_, stored.beep);
    SetPosition(paper58_, stored.paper58);
    SetPosition(chineseMode_, stored.chineseMode);
    SetPosition(charsPerLine_, stored.charsPerLine);
    SetPosition(cutterWithDrawer_, stored.cutterWithDrawer);
    speed_->setCurrentIndex(static_cast<int>(stored.speed));
    new EnterRunsAccept(this);
}

void CP80DIPSetting::sendSwitches() {
    P80Switches switches;
    switches.cutter = Position(cutter_);
    switches.beep = Position(beep_);
    switches.paper58 = Position(paper58_);
    switches.chineseMode = Position(chineseMode_);
    switches.charsPerLine = Position(charsPerLine_);
    switches.cutterWithDrawer = Position(cutterWithDrawer_);
    switches.speed = static_cast<P80Speed>(speed_->currentIndex());
    const uint8_t byte = PackP80(switches);
    ReportIniWrite(this, WriteKey(keys::kP80Switches, StoredSwitchValue(byte)));
    SendInLongStep(this, DipSwitchCommand(byte));
}
