// Port and model selection, and USB printers coming and going.
#include "app/CKORVEXDlg.h"

#include "app/SerialPortList.h"

#include "app/core/MainCommands.h"
#include "app/core/MainTexts.h"
#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/OpeningFailure.h"
#include "link/ProgramState.h"
#include "link/StatusText.h"
#include "platform/DeviceFiles.h"
#include "platform/SerialDevice.h"
#include "platform/UsbPrinters.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QSocketNotifier>

void CKORVEXDlg::OnPortRadio(int kind) {
    ReadControls();
    {
        std::lock_guard lock(LinkMutex());
        if (kind == static_cast<int>(PortKind::LPT)) {
            Link().lptName = state_.lptName.toStdU16String();
        } else if (kind == static_cast<int>(PortKind::COM)) {
            Link().comName = state_.comName.toStdU16String();
        }
    }
    CloseAllPorts();
    {
        std::lock_guard lock(LinkMutex());
        Link().portKind = static_cast<PortKind>(state_.portChoice);
    }
    ShowStatus(QString::fromUtf16(kPortPrefixes[kind]));
    ApplyPortEnables();
}

void CKORVEXDlg::OnModelRadio(int choice) {
    ReadControls();
    ModelIndex = ModelIndexForChoice(choice);
}

void CKORVEXDlg::OnSerialPortChanged() {
    ReadControls();
    const QString name = serialList_->currentName();
    {
        std::lock_guard lock(LinkMutex());
        CloseSerialDevice(Link().serialHandle);
        Link().comName = name.toStdU16String();
    }
    state_.comName = name;
    SetStatusText(kSerialPortPicked + name.toStdU16String());
    ShowStatusText();
}

void CKORVEXDlg::OnParallelPortChanged() {
    ReadControls();
    const QString name = parallelList_->currentText();
    const std::u16string lpt = name.toStdU16String();
    bool opened = false;
    {
        std::lock_guard lock(LinkMutex());
        CloseDevice(Link().parallelHandle);
        Link().lptName = lpt;
        Link().parallelHandle = OpenParallelPort(lpt);
        opened = Link().parallelHandle != kInvalidHandle;
    }
    state_.lptName = name;
    if (opened) {
        SetStatusText(QString::fromUtf16(Pick(kParallelOpenedZh, kParallelOpenedEn))
                          .arg(name)
                          .toStdU16String());
    } else {
        SetStatusText(lpt + Pick(kParallelInvalidZh, kParallelInvalidEn) +
                      LastOpeningFailureText());
    }
    ShowStatusText();
}

void CKORVEXDlg::OnSpeedChanged() {
    const uint32_t rate = BaudRateForPosition(speedList_->currentIndex());
    {
        std::lock_guard lock(LinkMutex());
        Link().baudRate = rate;
        if (Link().serialHandle != kInvalidHandle) {
            SetSerialSpeed(Link().serialHandle, rate);
        }
    }
    SetStatusText(QString::fromUtf16(kBaudRatePicked).arg(rate).toStdU16String());
    ShowStatusText();
}

void CKORVEXDlg::OnFlowChanged() {
    std::lock_guard lock(LinkMutex());
    if (Link().serialHandle != kInvalidHandle) {
        ApplySerialFlowPosition(Link().serialHandle, flowList_->currentIndex());
    }
}

void CKORVEXDlg::ApplyPortEnables() {
    PortKind kind = PortKind::NET;
    {
        std::lock_guard lock(LinkMutex());
        kind = Link().portKind;
    }
    parallelList_->setEnabled(kind == PortKind::LPT);
    serialList_->setEnabled(kind == PortKind::COM);
    speedList_->setEnabled(kind == PortKind::COM);
    flowList_->setEnabled(kind == PortKind::COM);
    if (kind == PortKind::NET) {
        for (int id = 1014; id <= 1018; ++id) {
            EnablePanelButton(id);
        }
    }
}

void CKORVEXDlg::StartUsbWatcher() {
    usbWatcher_ = RegisterUsbPrinterNotifications();
    if (!usbWatcher_) {
        MessageBox::show(this, QString::fromUtf16(kUsbRegistrationFailed));
        return;
    }
    usbNotifier_ = new QSocketNotifier(usbWatcher_->fd(), QSocketNotifier::Read, this);
    connect(usbNotifier_, &QSocketNotifier::activated, this, &CKORVEXDlg::OnUsbNotice);
}

void CKORVEXDlg::OnUsbNotice() {
    if (!usbWatcher_) {
        return;
    }
    for (const UsbPrinterChange change : usbWatcher_->readChanges()) {
        if (change == UsbPrinterChange::Arrival) {
            OnUsbArrival();
        } else {
            OnUsbRemoval();
        }
    }
}

void CKORVEXDlg::OnUsbArrival() {
    bool opened = false;
    std::u16string cause;
    {
        // One USB handle at most: a printer already open is let go for the new opening.
        std::lock_guard lock(LinkMutex());
        CloseDevice(Link().usbHandle);
        Link().usbHandle = OpenUsbPrinter();
        opened = Link().usbHandle != kInvalidHandle;
        cause = LastOpeningFailureText();
    }
    SetStatusText(opened ? Pick(kUsbArrivedZh, kUsbArrivedEn)
                         : Pick(kUsbArrivedFailedZh, kUsbArrivedFailedEn) + cause);
    ShowStatusText();
}

void CKORVEXDlg::OnUsbRemoval() {
    {
        std::lock_guard lock(LinkMutex());
        CloseDevice(Link().usbHandle);
    }
    SetStatusText(Pick(kUsbRemovedZh, kUsbRemovedEn));
    ShowStatusText();
}
