#include "net/IpAddressField.h"

#include <QRegularExpressionValidator>

IpAddressField::IpAddressField(QWidget *parent) : QLineEdit(parent) {
    // Leading zeros are decimal digits like any other: 010 is ten.
    const QString octet = QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])?");
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^%1\\.%1\\.%1\\.%1$").arg(octet)), this));
    setAddress(0);
}

uint32_t IpAddressField::address() const {
    const QStringList octets = text().split(QLatin1Char('.'));
    uint32_t address = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t value = i < octets.size() ? octets[i].toUInt() : 0;
        address = (address << 8) | (value & 0xFF);
    }
    return address;
}

void IpAddressField::setAddress(uint32_t address) {
    setText(QStringLiteral("%1.%2.%3.%4")
                .arg(address >> 24)
                .arg((address >> 16) & 0xFF)
                .arg((address >> 8) & 0xFF)
                .arg(address & 0xFF));
}
