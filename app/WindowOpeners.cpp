#include "app/WindowOpeners.h"

#include "app/CKORVEXDlg.h"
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
    CKORVEXDlg::RegisterOpener(1030, Modal<CCAdvencedDialog>());
    CKORVEXDlg::RegisterOpener(32841, Modal<CBlackMark>(BlackMarkMode::Standard));
    CKORVEXDlg::RegisterOpener(32844, Modal<CNetSetting>());
    CKORVEXDlg::RegisterOpener(32845, Modal<CNetSetting>());
    // The communication settings window closes the serial port and the printer socket
    // itself when it is made.
    CKORVEXDlg::RegisterOpener(32835, Modal<CComSetDialog>());
    RegisterWindowOpener("CNetSetting", Modal<CNetSetting>());
    CKORVEXDlg::RegisterOpener(1022, Modal<CDlgAutoIp>());
    CKORVEXDlg::RegisterOpener(32800, [](QWidget *mainWindow) {
        CLogoDialog dialog(mainWindow);
        SetOpenLogoWindow(&dialog);
        dialog.exec();
    });
    // The network monitor is modeless and one at a time; the program's end ends it.
    CKORVEXDlg::RegisterOpener(1067, [](QWidget *) { CNetMonitor::OpenOrRaise(); });
    CKORVEXDlg::RegisterClosingStep([] { CNetMonitor::CloseOpen(); });
}
