/*
 * Lets the user edit the printer's addresses and Wi-Fi values and sends them as commands. The
 * constructor builds the controls and fills them from the saved keys; from then on the controls
 * hold the current values, and each handler reads them at the click. A handler builds one command
 * block, hands it to SendInLongStep and, where it covers a whole group of values, stores that
 * group too. Text that does not fit a command is refused before anything is sent or stored.
 */
#include "net/CNetSetting.h"

#include "controls/EnterKey.h"
#include "controls/IniReport.h"
#include "controls/ListLines.h"
#include "controls/LongStep.h"
#include "net/core/NetKeys.h"
#include "controls/MessageBox.h"
#include "controls/Resources.h"
#include "link/Conversions.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "net/IpAddressField.h"
#include "net/core/NetCommands.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The commands carry text as bytes of the ANSI code page, while the controls and the saved keys
// use UTF-16.
std::string Ansi(const QString &text) {
    return ToCodePage(text.toStdU16String(), kAnsiCodePage);
}

}  // namespace

CNetSetting::CNetSetting(QWidget *parent) : KorvexDialog(parent) {
    setWindowTitle(QStringLiteral("Quvra Printer Tools"));
    setWindowIcon(ProgramIcon());
    auto *outer = new QGridLayout(this);
    auto *banner = new QLabel;
    banner->setPixmap(ProgramBitmap(kBitmapWindowBanner));
    outer->addWidget(banner, 0, 0);

    auto *lan = WithId(new QGroupBox(QStringLiteral("Configurações LAN")), 1183);
    auto *grid = new QGridLayout(lan);
    outer->addWidget(lan, 1, 0);
    ip_ = WithId(new IpAddressField, 1187);
    mask_ = WithId(new IpAddressField, 1188);
    gateway_ = WithId(new IpAddressField, 1189);
    auto *setIp = WithId(new QPushButton(QStringLiteral("Grava IP")), 1190);
    auto *setMask = WithId(new QPushButton(QStringLiteral("Grava Máscara")), 1191);
    auto *setGateway = WithId(new QPushButton(QStringLiteral("Grava Gateway")), 1192);
    auto *setAll = WithId(new QPushButton(QStringLiteral("Grava Todos Parâmetros Acima")), 1193);
    grid->addWidget(WithId(new QLabel(QStringLiteral("IP Impressora")), 1180), 0, 0);
    grid->addWidget(ip_, 0, 1);
    grid->addWidget(setIp, 0, 2);
    grid->addWidget(WithId(new QLabel(QStringLiteral("Máscara de Rede")), 1181), 1, 0);
    grid->addWidget(mask_, 1, 1);
    grid->addWidget(setMask, 1, 2);
    grid->addWidget(WithId(new QLabel(QStringLiteral("Gateway")), 1182), 2, 0);
    grid->addWidget(gateway_, 2, 1);
    grid->addWidget(setGateway, 2, 2);
    grid->addWidget(setAll, 3, 0, 1, 3);

    // The Wi-Fi part is hidden in this build; its controls and handlers stay.
    auto *wifi = WithId(new QGroupBox(QStringLiteral("WIFI设置")), 1184);
    auto *wifiGrid = new QGridLayout(wifi);
    outer->addWidget(wifi, 2, 0);
    ssid_ = WithId(new QLineEdit, 1194);
    key_ = WithId(new QLineEdit, 1021);
    security_ = WithId(new QComboBox, 1195);
    security_->addItems(ListLines(kSecurityTypes));
    auto *setWifi = WithId(new QPushButton(QStringLiteral("WIFI设置以上内容")), 1022);
    auto *setEverything = WithId(new QPushButton(QStringLiteral("全部设置")), 1196);
    atCommand_ = WithId(new QComboBox, 1199);
    atCommand_->setEditable(true);
    // Without this, pressing Enter in the editable box would add the typed command to its list.
    atCommand_->setInsertPolicy(QComboBox::NoInsert);
    atCommand_->addItems({QStringLiteral("AT+SIP=1,192.168.2.106"),
                          QStringLiteral("AT+LAP=OCPP-C581,580274613,192.168.2.1"),
                          QStringLiteral("AT+SIP=0")});
    // The entries are only offered for choice: clearing the selection and the text leaves the box
    // empty, so no command is preset.
    atCommand_->setCurrentIndex(-1);
    atCommand_->setEditText(QString());
    auto *sendCommand = WithId(new QPushButton(QStringLiteral("CMD Set")), 1023);
    wifiGrid->addWidget(ssid_, 0, 1);
    wifiGrid->addWidget(WithId(new QLabel(QStringLiteral("WIFI密码:")), 1185), 1, 0);
    wifiGrid->addWidget(key_, 1, 1);
    wifiGrid->addWidget(WithId(new QLabel(QStringLiteral("加密类型:")), 1186), 2, 0);
    wifiGrid->addWidget(security_, 2, 1);
    wifiGrid->addWidget(setWifi, 3, 0);
    wifiGrid->addWidget(setEverything, 3, 1);
    wifiGrid->addWidget(WithId(new QLabel(QStringLiteral("WIFI CMD:")), 1198), 4, 0);
    wifiGrid->addWidget(atCommand_, 4, 1);
    wifiGrid->addWidget(sendCommand, 4, 2);
    // Hiding the group hides the controls in it, but they still exist, so loading the saved values
    // below and reading them in the handlers works as usual.
    wifi->hide();

    auto *back = WithId(new QPushButton(QStringLiteral("Voltar")), 1197);
    outer->addWidget(back, 3, 0);

    connect(setIp, &QPushButton::clicked, this, &CNetSetting::sendIp);
    connect(setMask, &QPushButton::clicked, this, &CNetSetting::sendMask);
    connect(setGateway, &QPushButton::clicked, this, &CNetSetting::sendGateway);
    connect(setAll, &QPushButton::clicked, this, &CNetSetting::sendAllAddresses);
    connect(setWifi, &QPushButton::clicked, this, &CNetSetting::sendWifi);
    connect(setEverything, &QPushButton::clicked, this, &CNetSetting::sendEverything);
    connect(sendCommand, &QPushButton::clicked, this, &CNetSetting::sendAtCommand);
    connect(back, &QPushButton::clicked, this, &CNetSetting::accept);

    ssid_->setText(QString::fromStdU16String(ReadKey(keys::kNetSsid)));
    key_->setText(QString::fromStdU16String(ReadKey(keys::kNetKey)));
    const int type = ReadKey(keys::kNetSecurityType);
    // A saved number outside the list selects nothing. storeWifi writes that state back as -1,
    // which again fails the test type >= 0, so it survives a reload.
    security_->setCurrentIndex(type >= 0 && type < kSecurityTypeCount ? type : -1);
    ip_->setAddress(ParseDottedAddress(ReadKey(keys::kNetIp)));
    mask_->setAddress(ParseDottedAddress(ReadKey(keys::kNetMask)));
    gateway_->setAddress(ParseDottedAddress(ReadKey(keys::kNetGateway)));
    new EnterRunsAccept(this);
}

// The combo box gives -1 for no selection, which is turned into kNoSecurityType. A chosen entry is
// sent as its position in the list, and saved as that too, so the order of kSecurityTypes must not
// change.
uint8_t CNetSetting::securityType() const {
    const int index = security_->currentIndex();
    return index < 0 ? kNoSecurityType : static_cast<uint8_t>(index);
}

// Each write runs even after an earlier one failed, because &= does not short-circuit. If only the
// mask fails, the gateway is still written and ReportIniWrite gets one false for all three.
void CNetSetting::storeAddresses() {
    bool written = WriteIniAddress(std::u16string(keys::kNetIp.key), ip_->address());
    written &= WriteIniAddress(std::u16string(keys::kNetMask.key), mask_->address());
    written &= WriteIniAddress(std::u16string(keys::kNetGateway.key), gateway_->address());
    ReportIniWrite(this, written);
}

void CNetSetting::storeWifi() {
    bool written = WriteKey(keys::kNetSsid, ssid_->text().toStdU16String());
    written &= WriteKey(keys::kNetKey, key_->text().toStdU16String());
    written &= WriteKey(keys::kNetSecurityType, security_->currentIndex());
    ReportIniWrite(this, written);
}

// Shared by the three senders whose text can be too long for a command; the size limit is put into
// the message by arg.
void CNetSetting::refuseTooLong() {
    const QString text = QString::fromUtf16(Pick(kNetTextTooLongZh, kNetTextTooLongEn));
    MessageBox::show(this, text.arg(kNetCommandAreaSize), QString(), QMessageBox::Ok,
                     QMessageBox::Warning);
}

// The three single-address buttons send only their own field and leave the saved keys as they
// were; sendAllAddresses stores as well.
void CNetSetting::sendIp() {
    SendInLongStep(this, SetIpCommand(ip_->address()));
}
void CNetSetting::sendMask() {
    SendInLongStep(this, SetMaskCommand(mask_->address()));
}
void CNetSetting::sendGateway() {
    SendInLongStep(this, SetGatewayCommand(gateway_->address()));
}

void CNetSetting::sendAllAddresses() {
    SendInLongStep(this,
                   SetAllAddressesCommand(ip_->address(), mask_->address(), gateway_->address()));
    storeAddresses();
}

void CNetSetting::sendWifi() {
    const auto block = SetWifiCommand(securityType(), Ansi(ssid_->text()), Ansi(key_->text()));
    // The block is empty when the text does not fit; returning here keeps the saved keys from
    // taking values that were refused.
    if (!block) {
        refuseTooLong();
        return;
    }
    SendInLongStep(this, *block);
    storeWifi();
}

// One block carries the addresses and the Wi-Fi values together, so a name or key that is too long
// holds back the addresses as well.
void CNetSetting::sendEverything() {
    const auto block =
        SetEverythingCommand(ip_->address(), mask_->address(), gateway_->address(), securityType(),
                             Ansi(ssid_->text()), Ansi(key_->text()));
    if (!block) {
        refuseTooLong();
        return;
    }
    SendInLongStep(this, *block);
    storeAddresses();
    storeWifi();
}

void CNetSetting::sendAtCommand() {
    // The block is used only when there is no refusal, and the command text is not stored in any
    // case.
    const AtCommandResult command = BuildAtCommand(atCommand_->currentText().toStdU16String());
    switch (command.refusal) {
        case AtCommandRefusal::TooShort:
            MessageBox::show(this, QString::fromUtf16(kAtCommandTooShort));
            return;
        case AtCommandRefusal::TooLong:
            refuseTooLong();
            return;
        case AtCommandRefusal::None:
            SendInLongStep(this, command.block);
            return;
    }
}
