// Quick tests and maintenance: cutter, cash drawer, self test, firmware updater and the
// serial number.
#include "app/CKORVEXDlg.h"

#include "app/core/MainCommands.h"
#include "app/core/MainTexts.h"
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
    Send(CutterTestBlock());
}

void CKORVEXDlg::OnDrawerTest() {
    const bool sent = Send(CashDrawerBlock());
    SetStatusText(sent ? Pick(kDrawerOpenedZh, kDrawerOpenedEn)
                       : Pick(kDrawerFailedZh, kDrawerFailedEn));
    ShowStatusText();
}

void CKORVEXDlg::OnSelfTest() {
    ReadControls();
    Send(SelfTestBlock());
}

// The updater needs the port for itself. Whether it could be started is not reported:
// on a machine without it the button simply does nothing.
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
    Send(SerialNumberBlock(serial));
    if (state_.serialPlusOne) {
        state_.serialNumber = QString::fromStdU16String(NextSerialNumber(serial));
    }
    WriteControls();
}
