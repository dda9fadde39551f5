#pragma once

#include <QLineEdit>

#include <cstdint>

// An IPv4 address field: four octets of 0 to 255 separated by dots, as the platform's
// address control takes them (decimal, so 010 is ten; 300 cannot be typed). The value is
// a 32-bit address with the first octet most significant; an octet left empty counts as 0.
class IpAddressField : public QLineEdit {
    Q_OBJECT
  public:
    explicit IpAddressField(QWidget *parent = nullptr);

    uint32_t address() const;
    void setAddress(uint32_t address);
};
