// Which control or command runs which handler.
#include "app/CKORVEXDlg.h"
#include "app/CKORVEXDlgIds.h"

#include "app/SerialPortList.h"
#include "app/UpDownControl.h"
#include "app/core/MainTexts.h"
#include "controls/CDropEdit.h"
#include "link/Link.h"
#include "link/StatusText.h"
#include "net/IpAddressField.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>

void CKORVEXDlg::ConnectHandlers() {
    auto onClick = [this](int id, void (CKORVEXDlg::*handler)()) {
        connect(Find<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
    };
    for (int kind = 0; kind < 4; ++kind) {
        connect(portGroup_->button(kind), &QAbstractButton::clicked, this,
                [this, kind] { OnPortRadio(kind); });
    }
    for (int model = 0; model < 4; ++model) {
        connect(modelGroup_->button(model), &QAbstractButton::clicked, this,
                [this, model] { OnModelRadio(model); });
    }
    connect(serialList_, &QComboBox::activated, this, &CKORVEXDlg::OnSerialPortChanged);
    connect(parallelList_, &QComboBox::activated, this, &CKORVEXDlg::OnParallelPortChanged);
    connect(speedList_, &QComboBox::activated, this, &CKORVEXDlg::OnSpeedChanged);
    connect(flowList_, &QComboBox::activated, this, &CKORVEXDlg::OnFlowChanged);

    // The printer-IP field is where every network opening takes its address from.
    connect(ipFields_[1], &QLineEdit::textChanged, this, [this] {
        if (!ipFields_[1]->hasAcceptableInput()) {
            return;
        }
        const uint32_t ip = ipFields_[1]->address();
        ChangeLinkSettings([ip](LinkState &link) { link.panelPrinterIp = ip; });
    });

    onClick(kPrintButton, &CKORVEXDlg::OnPrint);
    onClick(kHexCheck, &CKORVEXDlg::OnHexSwitch);
    onClick(kClearButton, &CKORVEXDlg::OnClear);
    onClick(kAutoSendCheck, &CKORVEXDlg::OnAutoSendSwitch);
    connect(cutBox_, &QCheckBox::clicked, this, [this](bool on) { cutFlag_ = on; });
    connect(Find<UpDownControl>(kRepeatSpin), &UpDownControl::stepped, this,
            &CKORVEXDlg::OnRepeatStep);
    connect(tabs_, &QTabBar::currentChanged, this, &CKORVEXDlg::OnTabChanged);
    connect(content_, &CDropEdit::documentDropped, this, &CKORVEXDlg::OnDocumentDropped);

    onClick(kRefreshLocalIpButton, &CKORVEXDlg::OnRefreshLocalIp);
    onClick(kConnectionTestButton, &CKORVEXDlg::OnConnectionTest);
    onClick(kSetNewIpButton, &CKORVEXDlg::OnSetNewIp);
    onClick(kSetIdButton, &CKORVEXDlg::OnSetId);
    onClick(kPingButton, &CKORVEXDlg::OnPing);

    onClick(kCutterTestButton, &CKORVEXDlg::OnCutterTest);
    onClick(kDrawerTestButton, &CKORVEXDlg::OnDrawerTest);
    onClick(kSelfTestButton, &CKORVEXDlg::OnSelfTest);
    onClick(kFirmwareUpdateButton, &CKORVEXDlg::OnFirmwareUpdate);
    onClick(kWriteSerialNumberButton, &CKORVEXDlg::OnSerialNumber);
}

void CKORVEXDlg::ConnectMenuCommands(QMenuBar *bar) {
    const std::pair<int, void (CKORVEXDlg::*)()> commands[] = {
        {kNewCommand, &CKORVEXDlg::OnNew},     {kOpenCommand, &CKORVEXDlg::OnOpen},
        {kSaveCommand, &CKORVEXDlg::OnSave},   {kSaveAsCommand, &CKORVEXDlg::OnSaveAs},
        {kCloseCommand, &CKORVEXDlg::OnClose}, {kSelectAllCommand, &CKORVEXDlg::OnSelectAll},
        {kPrintCommand, &CKORVEXDlg::OnPrint}, {kAboutCommand, &CKORVEXDlg::ShowAbout},
    };
    auto action = [bar](int id) { return bar->findChild<QAction *>(QString::number(id)); };
    for (const auto &[id, handler] : commands) {
        connect(action(id), &QAction::triggered, this, handler);
    }
    connect(action(kExitCommand), &QAction::triggered, this, [this] { done(QDialog::Rejected); });
    connect(action(kChineseCommand), &QAction::triggered, this, [this] {
        IsChinese = true;
        ApplyLanguage(true);
    });
    connect(action(kEnglishCommand), &QAction::triggered, this, [this] {
        IsChinese = false;
        ApplyLanguage(false);
    });
    connect(action(kFullViewCommand), &QAction::triggered, this, &CKORVEXDlg::OnFullViewSwitch);
}
