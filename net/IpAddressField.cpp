#include "net/IpAddressField.h"

#include <QValidator>

namespace {

// Four octets of up to three decimal digits, at most 255 each, separated by dots; an
// octet may be empty. Text that could still become such an address (fewer dots so far)
// is intermediate. Checked by hand: a regular expression would be compiled for every
// field, and the main window has four of them at its start.
class OctetsValidator : public QValidator {
  public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override {
        int dots = 0;
        int digits = 0;
        int value = 0;
        for (const QChar character : input) {
            if (character == QLatin1Char('.')) {
                if (++dots > 3) {
                    return Reject(input, pos);
                }
                digits = 0;
                value = 0;
            } else if (character >= QLatin1Char('0') && character <= QLatin1Char('9')) {
                value = value * 10 + (character.unicode() - u'0');
                if (++digits > 3 || value > 255) {
                    return Reject(input, pos);
                }
            } else {
                return Reject(input, pos);
            }
        }
        return dots == 3 ? Acceptable : Intermediate;
    }

  private:
    static State Reject(const QString &input, int &pos) {
        pos = static_cast<int>(input.size());
        return Invalid;
    }
};

}  // namespace

IpAddressField::IpAddressField(QWidget *parent) : QLineEdit(parent) {
    // Leading zeros are decimal digits like any other: 010 is ten.
    setValidator(new OctetsValidator(this));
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
