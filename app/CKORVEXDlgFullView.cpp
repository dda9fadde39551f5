// The full view: the window grows and shows the controls its layout hides (the network
// panel, the LAN port, the status line, the whole send panel, the serial number and the
// clock), so that a technician can reach them. Switched off, the window is its layout.
#include "app/CKORVEXDlg.h"
#include "app/CKORVEXDlgIds.h"

#include "app/DialogUnits.h"
#include "app/core/MainKeys.h"
#include "app/core/MainTexts.h"
#include "controls/IniReport.h"

#include <QAction>
#include <QHash>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

// Where each control stands in the full view, in dialog units; every control listed is
// shown there. The layout's hidden controls that are not listed stay hidden.
struct FullViewPlace {
    int id;
    QRect units;
};

const FullViewPlace kFullViewPlaces[] = {
    // Port selection: the LAN radio beside COM and USB.
    {kComRadio, {12, 54, 32, 12}},
    {kUsbRadio, {46, 54, 32, 12}},
    {kLanRadio, {80, 54, 34, 12}},
    // The content box with its label and tabs above it and the send panel below it.
    {kContentLabel, {123, 41, 40, 10}},
    {kContentTabs, {163, 38, 100, 14}},
    {kContentEdit, {123, 52, 140, 148}},
    {kRepeatLabel, {123, 205, 20, 10}},
    {kRepeatEdit, {145, 204, 26, 12}},
    {kRepeatSpin, {171, 204, 8, 12}},
    {kHexCheck, {183, 205, 30, 10}},
    {kClearButton, {219, 204, 44, 12}},
    {kAutoSendCheck, {123, 219, 48, 10}},
    {kPeriodLabel, {173, 219, 20, 10}},
    {kPeriodEdit, {195, 218, 30, 12}},
    {kMillisecondsLabel, {227, 219, 14, 10}},
    {kCutPaperCheck, {123, 233, 48, 10}},
    {kNumberingCheck, {173, 233, 30, 10}},
    {kTimeStampCheck, {205, 233, 12, 10}},
    // The clock under the port settings.
    {kClockLabel, {7, 240, 100, 10}},
    // The network panel in a column of its own on the right.
    {kNetworkGroup, {342, 40, 147, 182}},
    {kLocalIpLabel, {348, 54, 52, 10}},
    {kLocalIpField, {402, 53, 80, 12}},
    {kPrinterIpLabel, {348, 70, 52, 10}},
    {kPrinterIpField, {402, 69, 80, 12}},
    {kNewIpLabel, {348, 86, 52, 10}},
    {kNewIpField, {402, 85, 80, 12}},
    {kNewIdLabel, {348, 102, 52, 10}},
    {kNewIdField, {402, 101, 80, 12}},
    {kIdHintLabel, {402, 117, 80, 10}},
    {kRefreshLocalIpButton, {348, 134, 66, 18}},
    {kConnectionTestButton, {416, 134, 66, 18}},
    {kSetNewIpButton, {348, 156, 66, 18}},
    {kSetIdButton, {416, 156, 66, 18}},
    {kPingButton, {348, 178, 66, 18}},
    {kAutoIpButton, {416, 178, 66, 18}},
    {kNetMonitorButton, {348, 200, 66, 18}},
    // The serial number under the network panel, where its title has room.
    {kSerialNumberGroup, {342, 224, 147, 30}},
    {kSerialNumberEdit, {348, 237, 60, 12}},
    {kSerialPlusOneCheck, {414, 238, 22, 10}},
    {kWriteSerialNumberButton, {440, 237, 42, 12}},
    // The status line across the bottom.
    {kStatusEdit, {7, 256, 482, 12}},
};

// The Tab order, column by column and top to bottom, as the eye reads the full view; the
// controls the layout shows keep the order they have in it.
const int kTabOrder[] = {kLptRadio,
                         kComRadio,
                         kUsbRadio,
                         kLanRadio,
                         kPos58Radio,
                         kPos76Radio,
                         kMireloRadio,
                         kQx418Radio,
                         kSerialPortCombo,
                         kBaudCombo,
                         kFlowCombo,
                         kParallelPortCombo,
                         kContentTabs,
                         kContentEdit,
                         kRepeatEdit,
                         kRepeatSpin,
                         kHexCheck,
                         kClearButton,
                         kAutoSendCheck,
                         kPeriodEdit,
                         kCutPaperCheck,
                         kNumberingCheck,
                         kTimeStampCheck,
                         kPrintButton,
                         kCutterTestButton,
                         kDrawerTestButton,
                         kSelfTestButton,
                         kFirmwareUpdateButton,
                         kAdvancedButton,
                         kLocalIpField,
                         kPrinterIpField,
                         kNewIpField,
                         kNewIdField,
                         kRefreshLocalIpButton,
                         kConnectionTestButton,
                         kSetNewIpButton,
                         kSetIdButton,
                         kPingButton,
                         kAutoIpButton,
                         kNetMonitorButton,
                         kSerialNumberEdit,
                         kSerialPlusOneCheck,
                         kWriteSerialNumberButton,
                         kStatusEdit};

}  // namespace

void CKORVEXDlg::BuildFullView() {
    // The window's controls by id, found in one walk rather than one walk a control.
    QHash<QString, QWidget *> controls;
    for (QWidget *control : findChildren<QWidget *>()) {
        controls.insert(control->objectName(), control);
    }
    auto find = [&controls](int id) { return controls.value(QString::number(id)); };
    const DialogUnits units(font());
    for (const FullViewPlace &place : kFullViewPlaces) {
        QWidget *control = find(place.id);
        fullViewPlacements_.push_back(
            {control, control->geometry(), !control->isHidden(), units.Rect(place.units)});
    }
    QWidget *previous = nullptr;
    for (int id : kTabOrder) {
        QWidget *control = find(id);
        if (previous != nullptr) {
            setTabOrder(previous, control);
        }
        previous = control;
    }
}

void CKORVEXDlg::ApplyFullView(bool on) {
    fullView_ = on;
    if (on) {
        UseHanFontInWindow();
    }
    const DialogUnits units(font());
    if (on) {
        panel_->setFixedSize(units.X(kFullWidthUnits), units.Y(kFullHeightUnits));
    }
    for (const FullViewPlacement &placement : fullViewPlacements_) {
        placement.control->setGeometry(on ? placement.fullGeometry : placement.baseGeometry);
        placement.control->setVisible(on || placement.baseShown);
    }
    if (!on) {
        panel_->setFixedSize(units.X(kBaseWidthUnits), units.Y(kBaseHeightUnits));
    }
    for (QMenuBar *bar : {chineseMenu_.get(), englishMenu_.get()}) {
        if (bar != nullptr) {
            bar->findChild<QAction *>(QString::number(kFullViewCommand))->setChecked(on);
        }
    }
    layout_->activate();
}

void CKORVEXDlg::OnFullViewSwitch(bool on) {
    ApplyFullView(on);
    ReportIniWrite(this, WriteKey(keys::kFullView, on ? 1 : 0));
}
