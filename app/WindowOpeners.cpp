#include "app/WindowOpeners.h"

#include "app/CKORVEXDlg.h"
#include "app/CKORVEXDlgIds.h"
#include "config/CBlackMark.h"
#include "config/CCAdvencedDialog.h"
#include "controls/WindowOpeners.h"
#include "imaging/CLogoDialog.h"
#include "imaging/OpenLogoWindow.h"
#include "net/CComSetDialog.h"
#include "net/CDlgAutoIp.h"
#include "net/CNetMonitor.h"
#include "net/CNetSetting.h"

namespace {

template <typename Dialog, typename... Arguments>
CKORVEXDlg::Opener Modal(Arguments... arguments) {
    return [=](QWidget *mainWindow) {
        Dialog dialog(mainWindow, arguments...);
        dialog.exec();
    };
}

}  // namespace

void RegisterWindowOpeners() {
    CKORVEXDlg::RegisterOpener(kAdvancedButton, Modal<CCAdvencedDialog>());
    CKORVEXDlg::RegisterOpener(kBlackMarkCommand, Modal<CBlackMark>(BlackMarkMode::Standard));
    CKORVEXDlg::RegisterOpener(kNetworkSettingsCommand, Modal<CNetSetting>());
    CKORVEXDlg::RegisterOpener(kWifiSettingsCommand, Modal<CNetSetting>());
    // The communication settings window closes the serial port and the printer socket
    // itself when it is made.
    CKORVEXDlg::RegisterOpener(kComSettingsCommand, Modal<CComSetDialog>());
    RegisterWindowOpener("CNetSetting", Modal<CNetSetting>());
    CKORVEXDlg::RegisterOpener(kAutoIpButton, Modal<CDlgAutoIp>());
    CKORVEXDlg::RegisterOpener(kLogoDownCommand, [](QWidget *mainWindow) {
        CLogoDialog dialog(mainWindow);
        SetOpenLogoWindow(&dialog);
        dialog.exec();
    });
    // The network monitor is modeless and one at a time; the program's end ends it.
    CKORVEXDlg::RegisterOpener(kNetMonitorButton, [](QWidget *) { CNetMonitor::OpenOrRaise(); });
    CKORVEXDlg::RegisterClosingStep([] { CNetMonitor::CloseOpen(); });
}
