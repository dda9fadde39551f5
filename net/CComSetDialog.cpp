/*
 * Edits a snapshot of the link settings. The constructor turns the snapshot into list positions,
 * and accept hands the positions back and stores them with the monitor address in one change. The
 * default-address box works differently: its click changes the link settings at once, so Cancel
 * does not take it back. The positions are all that the data bits, parity and time-out lists
 * return, so their item order must agree with SelectionFromLink and ApplySelection.
 */
#include "net/CComSetDialog.h"

#include "controls/EnterKey.h"
#include "controls/CXPButton.h"
#include "controls/ListLines.h"
#include "link/Link.h"
#include "link/StatusText.h"
#include "net/IpAddressField.h"
#include "net/core/ComSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <mutex>

namespace {

QString Text(const char16_t *chinese, const char16_t *english) {
    return QString::fromStdU16String(Pick(chinese, english));
}

QComboBox *List(int id, const QStringList &items) {
    auto *list = WithId(new QComboBox, id);
    list->addItems(items);
    return list;
}

}  // namespace

CComSetDialog::CComSetDialog(QWidget *parent) : KorvexDialog(parent) {
    const LinkState link = LinkSettings();
    // Taken once at opening and shown by defaultChanged as the monitor address; a later change of
    // panelPrinterIp is not seen while the window is open.
    rememberedPrinterIp_ = link.panelPrinterIp;
    const ComSelection selection = SelectionFromLink(link);
    const uint32_t monitorIp = link.monitorIp;
    const bool defaultMonitorIp = link.defaultMonitorIp;
    CloseSerialAndPrinterSocket();

    setWindowTitle(QStringLiteral("Com Settings"));
    auto *outer = new QGridLayout(this);

    auto *serial = WithId(new QGroupBox(Text(u"串口设置:", u"ComSet:")), 1135);
    auto *serialGrid = new QGridLayout(serial);
    lock_ = WithId(new QCheckBox(QStringLiteral("Lock")), 1051);
    QStringList dataBits;
    // Row 0 is kFewestDataBits and row r is r bits more; selection.dataBits is such a row, not a
    // number of bits.
    for (int bits = kFewestDataBits; bits <= kMostDataBits; ++bits) {
        dataBits << QString::number(bits);
    }
    dataBits_ = List(1010, dataBits);
    parity_ = List(1011, ListLines(kParityLines));
    stopBits_ = List(1012, ListLines(kStopBitsLines));
    serialGrid->addWidget(lock_, 0, 1);
    serialGrid->addWidget(WithId(new QLabel(Text(u"数据位:", u"ByteSize:")), 1132), 1, 0);
    serialGrid->addWidget(dataBits_, 1, 1);
    serialGrid->addWidget(WithId(new QLabel(Text(u"奇偶校验:", u"Parity:")), 1133), 2, 0);
    serialGrid->addWidget(parity_, 2, 1);
    serialGrid->addWidget(WithId(new QLabel(Text(u"停止位:", u"StopBits:")), 1134), 3, 0);
    serialGrid->addWidget(stopBits_, 3, 1);
    outer->addWidget(serial, 0, 0, 1, 2);

    auto *net = WithId(new QGroupBox(Text(u"网口设置:", u"NetSet:")), 1112);
    auto *netGrid = new QGridLayout(net);
    QStringList seconds;
    // Row 0 stands for kShortestTimeout seconds; selection.timeout is likewise a row, not a number
    // of seconds.
    for (int s = kShortestTimeout; s <= kLongestTimeout; ++s) {
        seconds << QStringLiteral("%1s").arg(s);
    }
    timeout_ = List(1007, seconds);
    monitorIp_ = WithId(new IpAddressField, 1034);
    defaultIp_ = WithId(new QCheckBox(Text(u"默认IP:", u"Default IP:")), 1024);
    auto *hint = WithId(
        new QLabel(Text(u"当确认打印机已正确连接却连接失败时,可尝试加大超时,程序默认超时1s",
                        u"(Sure the printer is properly connected but the connection fails,you "
                        u"can try to increase the timeout, the default timeout 1s)")),
        1137);
    hint->setWordWrap(true);
    netGrid->addWidget(WithId(new QLabel(Text(u"连接超时:", u"TimeOut:")), 1136), 0, 0);
    netGrid->addWidget(timeout_, 0, 1);
    netGrid->addWidget(hint, 1, 0, 1, 3);
    netGrid->addWidget(WithId(new QLabel(Text(u"监控IP:", u"MonitorIP:")), 1138), 2, 0);
    netGrid->addWidget(monitorIp_, 2, 1);
    netGrid->addWidget(defaultIp_, 2, 2);
    outer->addWidget(net, 1, 0, 1, 2);

    auto *ok = WithId(new CXPButton(Text(u"确定", u"OK")), 1);
    auto *cancel = WithId(new CXPButton(Text(u"取消", u"Cancel")), 2);
    outer->addWidget(ok, 2, 0);
    outer->addWidget(cancel, 2, 1);

    connect(ok, &QPushButton::clicked, this, &CComSetDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CComSetDialog::reject);
    // Unlike toggled, clicked is not emitted by setChecked. The setChecked calls below therefore
    // leave the link settings and the monitor address alone, and lockChanged has to be called by
    // hand.
    connect(lock_, &QCheckBox::clicked, this, &CComSetDialog::lockChanged);
    connect(defaultIp_, &QCheckBox::clicked, this, &CComSetDialog::defaultChanged);

    defaultIp_->setChecked(defaultMonitorIp);
    monitorIp_->setAddress(monitorIp);
    monitorIp_->setEnabled(!defaultMonitorIp);
    // Every opening starts locked, so the framing lists need a deliberate unlock before they can
    // be changed.
    lock_->setChecked(true);
    lockChanged();
    dataBits_->setCurrentIndex(selection.dataBits);
    parity_->setCurrentIndex(selection.parity);
    stopBits_->setCurrentIndex(selection.stopBits);
    timeout_->setCurrentIndex(selection.timeout);
    new EnterRunsAccept(this);
}

// The lock only disables the three lists; accept still stores their positions.
void CComSetDialog::lockChanged() {
    const bool unlocked = !lock_->isChecked();
    dataBits_->setEnabled(unlocked);
    parity_->setEnabled(unlocked);
    stopBits_->setEnabled(unlocked);
}

void CComSetDialog::defaultChanged() {
    const bool on = defaultIp_->isChecked();
    // Stored at the click, while the address itself waits for accept. Clearing the box leaves the
    // shown address in place as a start for editing.
    ChangeLinkSettings([on](LinkState &link) { link.defaultMonitorIp = on; });
    if (on) {
        monitorIp_->setAddress(rememberedPrinterIp_);
    }
    monitorIp_->setEnabled(!on);
}

void CComSetDialog::accept() {
    const ComSelection selection{dataBits_->currentIndex(), parity_->currentIndex(),
                                 stopBits_->currentIndex(), timeout_->currentIndex()};
    // The displayed text goes to ApplySelection along with the row, so the wording of
    // kStopBitsLines matters as well as its order.
    const std::u16string stopBitsShown = stopBits_->currentText().toStdU16String();
    const uint32_t monitorIp = monitorIp_->address();
    ChangeLinkSettings([&](LinkState &link) {
        ApplySelection(link, selection, stopBitsShown);
        link.monitorIp = monitorIp;
    });
    KorvexDialog::accept();
}
