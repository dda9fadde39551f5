// Which control or command runs which handler.
#include "app/CKORVEXDlg.h"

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

// Finds the controls by their numeric ids and joins their signals to the handlers. It has to run
// after the button groups, lists, fields and both menu bars exist, and only once, since a second
// run would make each handler fire twice per signal.
void CKORVEXDlg::ConnectHandlers() {
    // Takes a pointer to a member function without parameters, so the checked state that clicked
    // carries is dropped. A handler that needs the state reads it from the controls itself, as
    // OnHexSwitch does.
    auto onClick = [this](int id, void (CKORVEXDlg::*handler)()) {
        connect(Find<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
    };
    // The button ids within the group are 0 to 3. The id is captured by value, so each button
    // passes on its own number and not the loop's last one.
    for (int kind = 0; kind < 4; ++kind) {
        connect(portGroup_->button(kind), &QAbstractButton::clicked, this,
                [this, kind] { OnPortRadio(kind); });
    }
    for (int model = 0; model < 4; ++model) {
        connect(modelGroup_->button(model), &QAbstractButton::clicked, this,
                [this, model] { OnModelRadio(model); });
    }
    // QComboBox emits activated only when the user picks an entry, even the same one again.
    // Entries set by code, as when the serial list is refreshed, do not run these handlers.
    connect(serialList_, &QComboBox::activated, this, &CKORVEXDlg::OnSerialPortChanged);
    connect(parallelList_, &QComboBox::activated, this, &CKORVEXDlg::OnParallelPortChanged);
    connect(speedList_, &QComboBox::activated, this, &CKORVEXDlg::OnSpeedChanged);
    connect(flowList_, &QComboBox::activated, this, &CKORVEXDlg::OnFlowChanged);

    // The printer-IP field is where every network opening takes its address from.
    connect(ipFields_[1], &QLineEdit::textChanged, this, [this] {
        // textChanged fires on every keystroke, and also when code sets the text. Half-typed
        // addresses are skipped, so the link settings keep the last complete one.
        if (!ipFields_[1]->hasAcceptableInput()) {
            return;
        }
        const uint32_t ip = ipFields_[1]->address();
        ChangeLinkSettings([ip](LinkState &link) { link.panelPrinterIp = ip; });
    });

    onClick(1031, &CKORVEXDlg::OnPrint);
    onClick(1024, &CKORVEXDlg::OnHexSwitch);
    onClick(1025, &CKORVEXDlg::OnClear);
    onClick(1081, &CKORVEXDlg::OnAutoSendSwitch);
    // clicked follows the user's clicks and not setChecked, so code that changes the box must set
    // cutFlag_ itself.
    connect(cutBox_, &QCheckBox::clicked, this, [this](bool on) { cutFlag_ = on; });
    connect(Find<UpDownControl>(1023), &UpDownControl::stepped, this, &CKORVEXDlg::OnRepeatStep);
    // Unlike the click signals, currentChanged also fires when code changes the current tab, so
    // OnTabChanged can run without a click.
    connect(tabs_, &QTabBar::currentChanged, this, &CKORVEXDlg::OnTabChanged);
    connect(content_, &CDropEdit::documentDropped, this, &CKORVEXDlg::OnDocumentDropped);

    onClick(1014, &CKORVEXDlg::OnRefreshLocalIp);
    onClick(1015, &CKORVEXDlg::OnConnectionTest);
    onClick(1016, &CKORVEXDlg::OnSetNewIp);
    onClick(1017, &CKORVEXDlg::OnSetId);
    onClick(1018, &CKORVEXDlg::OnPing);

    onClick(1027, &CKORVEXDlg::OnCutterTest);
    onClick(1026, &CKORVEXDlg::OnDrawerTest);
    onClick(1028, &CKORVEXDlg::OnSelfTest);
    onClick(1083, &CKORVEXDlg::OnFirmwareUpdate);
    onClick(1069, &CKORVEXDlg::OnSerialNumber);

    // These commands appear in both menu bars and need no arguments. Print shares its handler with
    // the panel's button.
    const std::pair<int, void (CKORVEXDlg::*)()> commands[] = {
        {32794, &CKORVEXDlg::OnNew},   {32801, &CKORVEXDlg::OnOpen},
        {32795, &CKORVEXDlg::OnSave},  {32796, &CKORVEXDlg::OnSaveAs},
        {32804, &CKORVEXDlg::OnClose}, {32849, &CKORVEXDlg::OnSelectAll},
        {32802, &CKORVEXDlg::OnPrint}, {32838, &CKORVEXDlg::ShowAbout},
    };
    // Each language has its own menu bar with its own actions, so both are wired here and a
    // language switch needs no new connections.
    for (QMenuBar *bar : {chineseMenu_.get(), englishMenu_.get()}) {
        // An action is found by its object name, which is the command id in decimal, such as
        // "32794". A new command needs an action of that name in both bars.
        auto action = [bar](int id) { return bar->findChild<QAction *>(QString::number(id)); };
        for (const auto &[id, handler] : commands) {
            connect(action(id), &QAction::triggered, this, handler);
        }
        connect(action(32799), &QAction::triggered, this, [this] { done(QDialog::Rejected); });
        connect(action(32840), &QAction::triggered, this, [this] {
            IsChinese = true;
            ApplyLanguage(true);
        });
        connect(action(32839), &QAction::triggered, this, [this] {
            IsChinese = false;
            ApplyLanguage(false);
        });
        connect(action(kFullViewCommand), &QAction::triggered, this, &CKORVEXDlg::OnFullViewSwitch);
    }
}
