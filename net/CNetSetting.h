#pragma once

#include "controls/KorvexDialog.h"

class IpAddressField;
class QComboBox;
class QLineEdit;

// The printer network settings window (dialog 186): the printer's own IP address, mask
// and gateway and, on printers with a Wi-Fi module, its network name, pass phrase and
// security type, or a raw AT command. Everything goes through the current link; the
// values are kept in Printer.ini, section "NET".
class CNetSetting : public KorvexDialog {
    Q_OBJECT
  public:
    explicit CNetSetting(QWidget *parent = nullptr);

  private:
    void sendIp();
    void sendMask();
    void sendGateway();
    void sendAllAddresses();
    void sendWifi();
    void sendEverything();
    void sendAtCommand();

    uint8_t securityType() const;
    void storeAddresses();
    void storeWifi();
    void refuseTooLong();

    IpAddressField *ip_;
    IpAddressField *mask_;
    IpAddressField *gateway_;
    QLineEdit *ssid_;
    QLineEdit *key_;
    QComboBox *security_;
    QComboBox *atCommand_;
};
