// Quick tests and maintenance: cutter, cash drawer, self test, firmware updater and the
// serial number.
#include "app/CKORVEXDlg.h"

#include "app/core/MainCommands.h"
#include "app/core/MainTexts.h"
#include "controls/LongStep.h"
#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "platform/ProcessLaunch.h"

namespace {
bool Send(const Block &block) {
    return SendToPrinter(block.data(), static_cast<int32_t>(block.size()));
}
}  // namespace

void CKORVEXDlg::OnCutterTest() {
    RunLongStep(this, [](LongStep &) { Send(CutterTestBlock()); });
}

void CKORVEXDlg::OnDrawerTest() {
    bool sent = false;
    RunLongStep(this, [&sent](LongStep &) { sent = Send(CashDrawerBlock()); });
    SetStatusText(sent ? Pick(kDrawerOpenedZh, kDrawerOpenedEn)
                       : Pick(kDrawerFailedZh, kDrawerFailedEn));
    ShowStatusText();
}

void CKORVEXDlg::OnSelfTest() {
    ReadControls();
    RunLongStep(this, [](LongStep &) { Send(SelfTestBlock()); });
}

// The updater needs the port for itself (a send of the automatic sender still running lets
// it go as soon as it ends). Whether it could be started is not reported: on a machine
// without it the button simply does nothing.
void CKORVEXDlg::OnFirmwareUpdate() {
    CloseAllPorts();
    LaunchDetached({UpdaterProgramPath(ExecutableFolder()), {kUpdaterLaunchToken}});
}

void CKORVEXDlg::OnSerialNumber() {
    ReadControls();
    const std::u16string serial = state_.serialNumber.toStdU16String();
    if (!SerialNumberValue(serial)) {
        MessageBox::show(this, QString::fromUtf16(kSerialNumberRefused));
        return;
    }
    RunLongStep(this, [&serial](LongStep &) { Send(SerialNumberBlock(serial)); });
    if (state_.serialPlusOne) {
        state_.serialNumber = QString::fromStdU16String(NextSerialNumber(serial));
    }
    WriteControls();
}
