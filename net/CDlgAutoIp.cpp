/*
 * Searches the network for printers, lists them by MAC address and sends new address settings to
 * one of them. Events of the search are queued to the window's thread with the generation number
 * of their search, so late ones from an earlier search are dropped. A double-click copies a
 * printer's record into the value members and writeControls shows them; save and testPrint first
 * take the fields back through readControls. Outcome messages go through the shared status text to
 * the main status line.
 */
#include "net/CDlgAutoIp.h"

#include "controls/EnterKey.h"
#include "controls/KorvexDialog.h"
#include "controls/MainStatusLine.h"
#include "controls/LongStep.h"
#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/StatusText.h"
#include "net/IpAddressField.h"
#include "net/core/AutoIpTestPrint.h"
#include "net/core/DiscoveryTexts.h"
#include "net/core/SaveAddressCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Lets a QVariant carry the whole record, so that each list entry can keep its printer's data. It
// has to stand at global scope and before the first fromValue of the type.
Q_DECLARE_METATYPE(DiscoveredPrinter)

namespace {

// Without any answer after this long, the window says that replies may be blocked.
constexpr int kNoAnswerHintMs = 4000;

QString Text(const std::u16string &text) {
    return QString::fromStdU16String(text);
}

// The layout's texts: Chinese with IsChinese set, otherwise the other column.
QString Layout(const char16_t *chinese, const char16_t *other) {
    return QString::fromUtf16(IsChinese ? chinese : other);
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

CDlgAutoIp::CDlgAutoIp(QWidget *parent) : QDialog(parent) {
    setWindowTitle(Layout(u"自动设置IP", u"Definir IP Auto"));
    auto *outer = new QGridLayout(this);

    auto *searchButton = WithId(new QPushButton(Layout(u"查找", u"Buscar")), 1248);
    list_ = WithId(new QListWidget, 1249);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    answered_ = new QLabel;
    answered_->setObjectName(QStringLiteral("answered"));
    answered_->setWordWrap(true);
    outer->addWidget(searchButton, 0, 0);
    outer->addWidget(list_, 1, 0, 2, 1);
    outer->addWidget(answered_, 3, 0, 1, 2);

    auto *group = WithId(new QGroupBox(Layout(u"设置", u"Configuração")), 1252);
    auto *grid = new QGridLayout(group);
    ip_ = WithId(new IpAddressField, 1253);
    mask_ = WithId(new IpAddressField, 1254);
    gateway_ = WithId(new IpAddressField, 1255);
    port_ = WithId(new QLineEdit, 1019);
    port_->setReadOnly(true);
    portNote_ = new QLabel(Text(Pick(kSaveSetsPortZh, kSaveSetsPortEn)));
    portNote_->setObjectName(QStringLiteral("portNote"));
    portNote_->hide();
    dhcp_ = WithId(new QCheckBox(Layout(u"动态地址", u"Use DHCP")), 1256);
    // Though hidden, the box still holds the DHCP flag of the printer's record: writeControls sets
    // it, readControls takes it back and save sends it.
    dhcp_->hide();
    grid->addWidget(WithId(new QLabel(Layout(u"IP地址", u"Endereço de IP")), 1180), 0, 0);
    grid->addWidget(ip_, 0, 1);
    grid->addWidget(WithId(new QLabel(Layout(u"子网掩码", u"Máscara de Rede")), 1257), 1, 0);
    grid->addWidget(mask_, 1, 1);
    grid->addWidget(WithId(new QLabel(Layout(u"网关", u"GateWay")), 1182), 2, 0);
    grid->addWidget(gateway_, 2, 1);
    grid->addWidget(WithId(new QLabel(Layout(u"端口号", u"Porta")), 1258), 3, 0);
    grid->addWidget(port_, 3, 1);
    grid->addWidget(portNote_, 4, 1);
    grid->addWidget(dhcp_, 5, 1);
    outer->addWidget(group, 0, 1, 2, 1);

    auto *saveButton = WithId(new QPushButton(Layout(u"保存", u"Salvar")), 1250);
    auto *testPrintButton = WithId(new QPushButton(Layout(u"测试打印", u"TestPrint")), 1251);
    testPrintButton->hide();
    outer->addWidget(saveButton, 2, 1);
    outer->addWidget(testPrintButton, 4, 1);

    connect(searchButton, &QPushButton::clicked, this, &CDlgAutoIp::search);
    connect(list_, &QListWidget::itemDoubleClicked, this, &CDlgAutoIp::fillFromSelection);
    // A press on the row that is already current does not emit currentRowChanged, so the press
    // itself must also count as the user's choice.
    connect(list_, &QListWidget::itemPressed, this, [this] { userChose_ = true; });
    connect(list_, &QListWidget::currentRowChanged, this, [this] {
        // addPrinter moves the current row itself while placing_ is set; without this test the
        // first answer would count as the user's choice and end the automatic selection.
        if (!placing_) {
            userChose_ = true;
        }
    });
    connect(saveButton, &QPushButton::clicked, this, &CDlgAutoIp::save);
    connect(testPrintButton, &QPushButton::clicked, this, &CDlgAutoIp::testPrint);
    connect(dhcp_, &QCheckBox::clicked, this, &CDlgAutoIp::dhcpClicked);

    noAnswerHint_.setSingleShot(true);
    // Due 4000 ms after a search starts. The flag alone shows nothing: showAnswered still checks
    // that no answer has come and that the search has not stopped.
    connect(&noAnswerHint_, &QTimer::timeout, this, [this] {
        hintDue_ = true;
        showAnswered();
    });

    // Brings the value members and the fields into step at the start. The port box is still empty,
    // so readControls leaves portValue_ as it was and writeControls then shows it.
    readControls();
    writeControls();
    new EnterRunsAccept(this);
}

// The callbacks of the search capture this, so the search must end while the members still exist.
// Calls already queued are discarded by Qt together with their receiver.
CDlgAutoIp::~CDlgAutoIp() {
    endSearch();
}

// search and save use endpoints_ at the moment of the click, so a change counts from the next
// click on.
void CDlgAutoIp::setEndpoints(DiscoveryEndpoints endpoints) {
    endpoints_ = std::move(endpoints);
}

void CDlgAutoIp::readControls() {
    ipValue_ = ip_->address();
    maskValue_ = mask_->address();
    gatewayValue_ = gateway_->address();
    dhcpFlag_ = dhcp_->isChecked() ? 1 : 0;
    // The box is read-only: only a printer's report fills it, and a value outside 1 to
    // 65535 there is no typing mistake to point out, so it is simply not taken.
    bool number = false;
    const unsigned port = port_->text().toUInt(&number);
    if (number && port >= 1 && port <= 65535) {
        portValue_ = port;
    }
}

void CDlgAutoIp::writeControls() {
    ip_->setAddress(ipValue_);
    mask_->setAddress(maskValue_);
    gateway_->setAddress(gatewayValue_);
    dhcp_->setChecked(dhcpFlag_ != 0);
    port_->setText(QString::number(portValue_));
    // The reported port is only displayed: BuildSave gets no port and testPrint connects to
    // kSavedPrinterPort. The note tells the user when the two differ.
    const bool otherPort = portValue_ != kSavedPrinterPort;
    portNote_->setVisible(otherPort);
    port_->setToolTip(otherPort ? portNote_->text() : QString());
}

// The text is stored before the status line is refreshed, because ShowStatusTextInMainStatusLine
// gets no text of its own.
void CDlgAutoIp::report(const std::u16string &text, bool inBox) {
    SetStatusText(text);
    ShowStatusTextInMainStatusLine();
    if (inBox) {
        MessageBox::show(this, Text(text));
    }
}

// Can be called with no search running. The timer is stopped too, so that the hint of an ended
// search cannot appear in the next one.
void CDlgAutoIp::endSearch() {
    noAnswerHint_.stop();
    if (search_) {
        search_->Stop();
        search_.reset();
    }
}

void CDlgAutoIp::search() {
    // The old search ends before a new socket is opened, as both would use the discovery port.
    endSearch();
    // Events of the ended search may still be waiting in the event queue. If the number goes from
    // 4 to 5 here, an answer queued with 4 is dropped on arrival.
    ++generation_;
    list_->clear();
    answeredBy_.clear();
    filledFrom_.reset();
    // Cleared after list_->clear(), since emptying the list can emit currentRowChanged, whose
    // handler sets this flag.
    userChose_ = false;
    searched_ = true;
    searchStopped_ = false;
    hintDue_ = false;

    const int socket = OpenDiscoverySocket(endpoints_);
    if (socket < 0) {
        // Copied at once, because the Qt calls that follow may overwrite errno.
        const int error = errno;
        searchStopped_ = true;
        showAnswered();
        const QString port = QString::number(endpoints_.port);
        if (error == EADDRINUSE) {
            report(
                Text(Pick(kDiscoveryPortInUseZh, kDiscoveryPortInUseEn)).arg(port).toStdU16String(),
                true);
        } else {
            report(Text(Pick(kDiscoveryCannotOpenZh, kDiscoveryCannotOpenEn))
                       .arg(port, SystemError(error))
                       .toStdU16String(),
                   true);
        }
        return;
    }

    // A copy is captured because reading generation_ when the event runs would compare the current
    // number with itself, and stale events would pass.
    const unsigned generation = generation_;
    SearchEvents events;
    // Widgets may be touched only in the window's thread, so the queued call moves the work there,
    // whichever thread reports the printer. The inner lambda copies the record, as the reference
    // need not outlive this callback.
    events.found = [this, generation](const DiscoveredPrinter &printer, uint32_t sender) {
        QMetaObject::invokeMethod(
            this, [this, generation, printer, sender] { addPrinter(generation, printer, sender); },
            Qt::QueuedConnection);
    };
    events.findNotSent = [this, generation](int error) {
        QMetaObject::invokeMethod(
            this, [this, generation, error] { findNotSent(generation, error); },
            Qt::QueuedConnection);
    };
    events.receiveFailed = [this, generation](int error, bool searchEnded) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, error, searchEnded] {
                searchFailed(generation, error, searchEnded);
            },
            Qt::QueuedConnection);
    };
    // The socket is handed over to the search; this window does not close it.
    search_ = std::make_unique<DiscoverySearch>(socket, endpoints_, std::move(events));
    noAnswerHint_.start(kNoAnswerHintMs);
    showAnswered();
}

void CDlgAutoIp::addPrinter(unsigned generation, const DiscoveredPrinter &printer,
                            uint32_t sender) {
    if (generation != generation_) {
        return;
    }
    const std::string mac = MacText(printer.mac);
    // Answers are counted by sender and MAC together, so two devices that report the same MAC
    // still count as two although they share one list entry.
    answeredBy_.insert({sender, mac});
    const QString text = QString::fromStdString(mac);
    int row = 0;
    // Finds the sorted place: the loop stops at the first greater text, or at the end when there
    // is none. With A and C listed, B stops at row 1 and is inserted between them.
    for (; row < list_->count(); ++row) {
        const QString existing = list_->item(row)->text();
        if (existing == text) {
            showAnswered();
            return;  // the entry keeps the data of the first answer
        }
        if (existing > text) {
            break;
        }
    }
    placing_ = true;
    auto *item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, QVariant::fromValue(printer));
    list_->insertItem(row, item);
    // Until the user picks an entry, the selection stays on the first row, even when a later
    // answer sorts before the earlier ones.
    if (!userChose_) {
        list_->setCurrentRow(0);
    }
    placing_ = false;
    showAnswered();
}

// Reports the failure but leaves the search running, so printers can still be added.
void CDlgAutoIp::findNotSent(unsigned generation, int error) {
    if (generation != generation_) {
        return;
    }
    report(Text(Pick(kFindNotSentZh, kFindNotSentEn)).arg(SystemError(error)).toStdU16String(),
           true);
}

void CDlgAutoIp::searchFailed(unsigned generation, int error, bool searchEnded) {
    if (generation != generation_) {
        return;
    }
    if (searchEnded) {
        // The error was reported when it first came; the search stopped on its return.
        searchStopped_ = true;
        noAnswerHint_.stop();
        showAnswered();
        return;
    }
    report(Text(Pick(kDiscoveryReceiveFailedZh, kDiscoveryReceiveFailedEn))
               .arg(error)
               .toStdU16String(),
           true);
}

// Rebuilds the whole line from the current state instead of appending to it, so any event may call
// it at any time. Before the first search the line stays empty.
void CDlgAutoIp::showAnswered() {
    if (!searched_) {
        answered_->clear();
        return;
    }
    QString text = Text(Pick(kPrintersAnsweredZh, kPrintersAnsweredEn)).arg(answeredBy_.size());
    // For example, two senders with one MAC give 2 answers but 1 row, and the count of addresses
    // is added to explain the difference.
    if (static_cast<size_t>(list_->count()) < answeredBy_.size()) {
        text += Text(Pick(kMacAddressCountZh, kMacAddressCountEn)).arg(list_->count());
    }
    // The hint goes away with the first answer, since the line is rebuilt then, and a stopped
    // search shows its own message instead.
    if (hintDue_ && answeredBy_.empty() && !searchStopped_) {
        text += QLatin1Char('\n') +
                Text(Pick(kNoPrinterAnsweredZh, kNoPrinterAnsweredEn)).arg(endpoints_.port);
    }
    if (searchStopped_) {
        text += QLatin1Char('\n') + Text(Pick(kSearchStoppedZh, kSearchStoppedEn));
    }
    answered_->setText(text);
}

// Returns a copy of the record stored by addPrinter, or nothing when no entry is selected, so
// callers must test the result.
std::optional<DiscoveredPrinter> CDlgAutoIp::selectedRecord() const {
    const QList<QListWidgetItem *> selected = list_->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const QVariant record = selected.first()->data(Qt::UserRole);
    if (!record.canConvert<DiscoveredPrinter>()) {
        return std::nullopt;
    }
    return record.value<DiscoveredPrinter>();
}

void CDlgAutoIp::fillFromSelection() {
    const std::optional<DiscoveredPrinter> record = selectedRecord();
    if (!record) {
        return;
    }
    // Kept as a copy, so save still knows whose data is in the fields after the selection moves. A
    // new search resets it.
    filledFrom_ = record;
    ipValue_ = record->Ip();
    maskValue_ = record->Mask();
    gatewayValue_ = record->Gateway();
    // Undoes a disabling by dhcpClicked: after a double-click the address fields can be edited
    // whatever the record's DHCP flag says.
    for (IpAddressField *field : {ip_, mask_, gateway_}) {
        field->setEnabled(true);
    }
    dhcpFlag_ = record->dhcp != 0 ? 1 : 0;
    portValue_ = record->Port();
    writeControls();
}

void CDlgAutoIp::save() {
    readControls();
    const std::optional<DiscoveredPrinter> selected = selectedRecord();
    // A selected entry is required even when filledFrom_ is set; with none selected, save does
    // nothing and gives no message.
    if (!selected) {
        return;
    }
    // The printer whose answer filled the fields, even when another entry has been
    // clicked since; without a double-click, the selected one.
    const DiscoveredPrinter &target = filledFrom_ ? *filledFrom_ : *selected;
    const SaveRefusal refusal = CheckSaveAddresses(ipValue_, maskValue_, gatewayValue_);
    if (refusal != SaveRefusal::None) {
        const std::u16string text = SaveRefusalText(refusal, ipValue_, maskValue_, gatewayValue_);
        SetStatusText(text);
        ShowStatusTextInMainStatusLine();
        MessageBox::show(this, Text(text), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // The MAC comes from the chosen record, but the addresses come from the fields as they stand
    // now, including the user's edits.
    const Block datagram =
        BuildSave(target.mac, ipValue_, maskValue_, gatewayValue_, dhcpFlag_ != 0);
    const int socket = OpenSendingSocket(endpoints_);
    if (socket < 0) {
        report(Pick(kSocketCreateFailedZh, kSocketCreateFailedEn), true);
        return;
    }
    const SendOutcome outcome = SendToPrinters(socket, datagram, endpoints_);
    ::close(socket);
    // One successful send is enough, and success gives no message. The error text comes from
    // outcome, so the close above cannot disturb it.
    if (outcome.sent == 0) {
        report(Text(Pick(kSaveNotSentZh, kSaveNotSentEn))
                   .arg(SystemError(outcome.lastError))
                   .toStdU16String(),
               true);
    }
}

// Connects to the address in the IP field, which need not belong to a listed printer, and leaves
// the result in the status text.
void CDlgAutoIp::testPrint() {
    const Block text = AutoIpTestPrintText(IsChinese);
    readControls();
    const Timeout timeout = LinkSettings().connectTimeout;
    const uint32_t ip = ipValue_;
    // The step uses the text, address and time-out of this function by reference, so RunLongStep
    // must not return before the step has ended.
    RunLongStep(this, [&](LongStep &step) {
        int socket = kInvalidHandle;
        const int connected =
            ConnectWithTimeout(socket, ip, kSavedPrinterPort, timeout, step.control());
        if (connected == -1) {
            SetStatusText(Pick(u"NET:Socket创建失败!", u"Network Socket create failed!"));
        } else if (connected == kConnectStopped) {
            SetStatusText(
                Pick(u"NET:连接失败!（已取消）", u"Network connection failed! (cancelled)"));
        } else if (connected != 1) {
            // From here on the connection stands only if the result was 1; the order of the tests
            // makes sure that SocketSend runs on a connected socket.
            SetStatusText(Pick(u"NET:连接失败!", u"Network connection failed!"));
        } else if (SocketSend(socket, text.data(), static_cast<int32_t>(text.size()),
                              {step.control().StopFd(), {}}) < 0) {
            // A cancelled send fails like any other, so Cancelled() is asked to choose the
            // message.
            SetStatusText(
                step.control().Cancelled()
                    ? Pick(u"NET:发送数据失败（已取消）", u"Network send data failed (cancelled)")
                    : Pick(u"NET:发送数据失败", u"Network send data failed"));
        } else {
            SetStatusText(Pick(u"NET:发送数据成功!", u"Network send data successfully"));
        }
        // Reached after every outcome, also when the connection failed and the handle may still be
        // kInvalidHandle.
        CloseLinkSocket(socket);
    });
    ShowStatusTextInMainStatusLine();
}

// readControls must run first, as it turns the new state of the box into dhcpFlag_. The disabled
// fields keep their addresses, and save still checks and sends them.
void CDlgAutoIp::dhcpClicked() {
    readControls();
    for (IpAddressField *field : {ip_, mask_, gateway_}) {
        field->setEnabled(dhcpFlag_ == 0);
    }
}
