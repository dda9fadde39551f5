// The network panel: local and printer addresses, connection test, a new IP address or
// ID for the printer, and the continuous ping. Its steps run on a worker of their own, so
// that their waits and connections never freeze the window.
#include "app/CKORVEXDlg.h"
#include "app/CKORVEXDlgIds.h"

#include "controls/MessageBox.h"
#include "link/StatusText.h"
#include "net/CPingWindow.h"
#include "net/IpAddressField.h"
#include "net/core/NetworkPanel.h"

#include <QAbstractButton>
#include <QApplication>

namespace {
// The panel's buttons, disabled while one of its steps runs.
constexpr int kPanelButtons[] = {kRefreshLocalIpButton, kConnectionTestButton, kSetNewIpButton,
                                 kSetIdButton,          kPingButton,           kAutoIpButton,
                                 kNetMonitorButton};

QString FromUtf16(const std::u16string &text) {
    return QString::fromStdU16String(text);
}
}  // namespace

// The computer's own address is looked up before the first paint only when the panel
// shows in it (full view); otherwise right after it (FinishStart).
void CKORVEXDlg::InitNetworkPanel(bool shown) {
    panelEvents_ = new QObject(this);
    if (shown) {
        RefreshLocalIp();
    } else {
        localIpPending_ = true;
    }
    state_.panelIps[3] = 0;
}

// Field 1010 keeps its value when the computer has no address of its own.
void CKORVEXDlg::RefreshLocalIp() {
    if (const std::optional<uint32_t> local = LocalAddress()) {
        state_.panelIps[0] = *local;
    }
}

void CKORVEXDlg::WriteIpFields() {
    for (size_t field = 0; field < ipFields_.size(); ++field) {
        ipFields_[field]->setAddress(state_.panelIps[field]);
    }
}

void CKORVEXDlg::OnRefreshLocalIp() {
    ReadControls();
    RefreshLocalIp();
    WriteIpFields();
}

void CKORVEXDlg::OnConnectionTest() {
    ReadControls();
    const uint32_t printerIp = state_.panelIps[1];
    RunPanelStep([printerIp](const PanelOutput &out) { RunConnectionTest(printerIp, out); });
}

void CKORVEXDlg::OnSetNewIp() {
    ReadControls();
    RefreshLocalIp();
    WriteIpFields();
    const std::array<uint32_t, 4> ips = state_.panelIps;
    RunPanelStep([ips](const PanelOutput &out) { RunSetNewIp(ips[0], ips[1], ips[2], out); });
}

void CKORVEXDlg::OnSetId() {
    ReadControls();
    const uint32_t printerIp = state_.panelIps[1];
    const uint32_t id = state_.panelIps[3];
    RunPanelStep([printerIp, id](const PanelOutput &out) { RunSetId(printerIp, id, out); });
}

void CKORVEXDlg::OnPing() {
    ReadControls();
    auto *ping = new CPingWindow(this, state_.panelIps[1]);
    QString failure;
    if (!ping->Start(failure)) {
        delete ping;
        ShowStatus(failure);
        MessageBox::show(this, failure);
        return;
    }
    ping->show();
}

void CKORVEXDlg::RunPanelStep(std::function<void(const PanelOutput &)> step) {
    if (panelEvents_ == nullptr || panelBusy_) {
        return;  // the window has closed, or a step is still running
    }
    EndPanelStep();
    SetPanelBusy(true);
    QObject *events = panelEvents_;
    auto post = [events](std::function<void()> call) {
        QMetaObject::invokeMethod(events, std::move(call), Qt::QueuedConnection);
    };
    PanelOutput out;
    out.box = [this, post](const std::u16string &text) {
        post([this, shown = FromUtf16(text)] { MessageBox::show(this, shown); });
    };
    out.status = [this, post](const std::u16string &text) {
        post([this, shown = FromUtf16(text)] { ShowStatus(shown); });
    };
    out.printerIpChanged = [this, post](uint32_t address) {
        post([this, address] {
            state_.panelIps[1] = address;
            WriteIpFields();
        });
    };
    out.pause = SleepFor;
    panelWorker_ = std::thread([this, post, step = std::move(step), out = std::move(out)] {
        step(out);
        post([this] { SetPanelBusy(false); });
    });
}

void CKORVEXDlg::SetPanelBusy(bool busy) {
    if (busy == panelBusy_) {
        return;
    }
    panelBusy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        panelEnables_.clear();
        for (int id : kPanelButtons) {
            auto *button = Find<QAbstractButton>(id);
            panelEnables_.emplace_back(button, button->isEnabled());
            button->setEnabled(false);
        }
        return;
    }
    for (const auto &[button, enabled] : panelEnables_) {
        button->setEnabled(enabled);
    }
    panelEnables_.clear();
    QApplication::restoreOverrideCursor();
}

void CKORVEXDlg::EnablePanelButton(int id) {
    auto *button = Find<QAbstractButton>(id);
    for (auto &[saved, enabled] : panelEnables_) {
        if (saved == button) {
            enabled = true;
            return;
        }
    }
    button->setEnabled(true);
}

// A step that switched the adapter ends with its restore, so the window waits for it.
void CKORVEXDlg::EndPanelStep() {
    if (panelWorker_.joinable()) {
        panelWorker_.join();
    }
}
