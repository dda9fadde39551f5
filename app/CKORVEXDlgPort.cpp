// Port and model selection, and USB printers coming and going.
#include "app/CKORVEXDlg.h"

#include "app/SerialPortList.h"

#include "app/core/MainCommands.h"
#include "app/core/MainTexts.h"
#include "controls/LongStep.h"
#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/OpeningFailure.h"
#include "link/ProgramState.h"
#include "link/StatusText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QSocketNotifier>

// Switches the program to another port kind. The name of the chosen LPT or COM port goes into the
// link settings together with the kind, so that a later open finds both; the other kinds take no
// name here.
void CKORVEXDlg::OnPortRadio(int kind) {
    ReadControls();
    // The kind changes before the links close, so that a send of the automatic sender
    // running meanwhile cannot open the old kind again after the close.
    ChangeLinkSettings([this, kind](LinkState &link) {
        if (kind == static_cast<int>(PortKind::LPT)) {
            link.lptName = state_.lptName.toStdU16String();
        } else if (kind == static_cast<int>(PortKind::COM)) {
            link.comName = state_.comName.toStdU16String();
        }
        link.portKind = static_cast<PortKind>(state_.portChoice);
    });
    CloseAllPorts();
    ShowStatus(QString::fromUtf16(kPortPrefixes[kind]));
    // Comes last because it reads the kind back from the link settings changed above.
    ApplyPortEnables();
}

void CKORVEXDlg::OnModelRadio(int choice) {
    ReadControls();
    ModelIndex = ModelIndexForChoice(choice);
}

// The new name goes into the settings before the old port closes, for the same reason as in
// OnPortRadio: an open in between already gets the new name.
void CKORVEXDlg::OnSerialPortChanged() {
    ReadControls();
    const QString name = serialList_->currentName();
    ChangeLinkSettings([&name](LinkState &link) { link.comName = name.toStdU16String(); });
    ClosePort(PortKind::COM);
    state_.comName = name;
    SetStatusText(kSerialPortPicked + name.toStdU16String());
    ShowStatusText();
}

// Unlike a serial port, a parallel port is tried at once, in a long step. The results are locals
// filled in by that step, so they may be read only after RunLongStep has returned.
void CKORVEXDlg::OnParallelPortChanged() {
    ReadControls();
    const QString name = parallelList_->currentText();
    const std::u16string lpt = name.toStdU16String();
    bool opened = false;
    std::u16string cause;
    RunLongStep(this, [&](LongStep &) {
        opened = ChooseParallelPort(lpt);
        cause = LastOpeningFailureText();
    });
    // Kept even when the port did not open, so the stored choice matches what the list shows.
    state_.lptName = name;
    if (opened) {
        SetStatusText(QString::fromUtf16(Pick(kParallelOpenedZh, kParallelOpenedEn))
                          .arg(name)
                          .toStdU16String());
    } else {
        SetStatusText(lpt + Pick(kParallelInvalidZh, kParallelInvalidEn) + cause);
    }
    ShowStatusText();
}

void CKORVEXDlg::OnSpeedChanged() {
    const uint32_t rate = BaudRateForPosition(speedList_->currentIndex());
    ChangeBaudRate(rate);
    SetStatusText(QString::fromUtf16(kBaudRatePicked).arg(rate).toStdU16String());
    ShowStatusText();
}

void CKORVEXDlg::OnFlowChanged() {
    ApplyFlowControl(flowList_->currentIndex());
}

// Each list is usable only for its own port kind, so USB and network leave all four disabled. The
// network buttons are only ever switched on here, never off.
void CKORVEXDlg::ApplyPortEnables() {
    const PortKind kind = LinkSettings().portKind;
    parallelList_->setEnabled(kind == PortKind::LPT);
    serialList_->setEnabled(kind == PortKind::COM);
    speedList_->setEnabled(kind == PortKind::COM);
    flowList_->setEnabled(kind == PortKind::COM);
    if (kind == PortKind::NET) {
        // The run from refresh to ping. While a panel step has the buttons disabled,
        // EnablePanelButton just notes the change, and it takes effect when the step ends.
        for (int id = 1014; id <= 1018; ++id) {
            EnablePanelButton(id);
        }
    }
}

// Lets the event loop watch the watcher's descriptor, so notices arrive on the window's own
// thread. If registration fails, a message appears and no notifier is made, so the window runs on
// without noticing printers come and go.
void CKORVEXDlg::StartUsbWatcher() {
    usbWatcher_ = RegisterUsbPrinterNotifications();
    if (!usbWatcher_) {
        MessageBox::show(this, QString::fromUtf16(kUsbRegistrationFailed));
        return;
    }
    usbNotifier_ = new QSocketNotifier(usbWatcher_->fd(), QSocketNotifier::Read, this);
    connect(usbNotifier_, &QSocketNotifier::activated, this, &CKORVEXDlg::OnUsbNotice);
}

// A notice that comes while a handler's step runs is taken up when the step has ended,
// as the handler would have finished first.
void CKORVEXDlg::OnUsbNotice() {
    if (!usbWatcher_) {
        return;
    }
    // One activation can bring several changes, and each is queued as a call of its own. The
    // window may close before such a call runs, so closed_ is tested inside it and not here.
    for (const UsbPrinterChange change : usbWatcher_->readChanges()) {
        AfterLongSteps([this, change] {
            if (closed_) {
                return;
            }
            if (change == UsbPrinterChange::Arrival) {
                OnUsbArrival();
            } else {
                OnUsbRemoval();
            }
        });
    }
}

// Reopens the printer in a long step and takes the cause of a failure within that step, right
// after the attempt it belongs to.
void CKORVEXDlg::OnUsbArrival() {
    bool opened = false;
    std::u16string cause;
    RunLongStep(this, [&](LongStep &) {
        opened = ReopenUsbPrinter();
        cause = LastOpeningFailureText();
    });
    // The cause is added to the failure text only; the sum belongs to the second branch.
    SetStatusText(opened ? Pick(kUsbArrivedZh, kUsbArrivedEn)
                         : Pick(kUsbArrivedFailedZh, kUsbArrivedFailedEn) + cause);
    ShowStatusText();
}

// Closes just the USB link; the chosen port kind stays as it is.
void CKORVEXDlg::OnUsbRemoval() {
    ClosePort(PortKind::USB);
    SetStatusText(Pick(kUsbRemovedZh, kUsbRemovedEn));
    ShowStatusText();
}
