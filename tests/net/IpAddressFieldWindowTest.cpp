/*
 * Checks how the address field judges typed text: acceptable, still completable, or invalid. One
 * test lists chosen texts with their states; the other compares the field with a regular
 * expression over a large set of generated texts. Both go through Check, which asks the field's
 * own validator.
 */
#include "net/IpAddressField.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QValidator>

#include <vector>

namespace {

// The text is taken by value because validate() wants references it may write to.
QValidator::State Check(const IpAddressField &field, QString text) {
    int pos = 0;
    return field.validator()->validate(text, pos);
}

struct TypedCase {
    const char *text;
    QValidator::State state;
};

TEST(IpAddressField, TakesFourDecimalOctetsAndWhatCanStillBecomeThem) {
    const IpAddressField field;
    // An octet may be empty, so three dots alone are already acceptable, while a text with fewer
    // dots is merely unfinished. Leading zeros are allowed up to three digits: 010 passes, 0255
    // does not.
    const TypedCase cases[] = {
        {"192.168.1.100", QValidator::Acceptable},
        {"255.255.255.255", QValidator::Acceptable},
        {"010.0.0.1", QValidator::Acceptable},
        {"...", QValidator::Acceptable},
        {"", QValidator::Intermediate},
        {"1.2", QValidator::Intermediate},
        {"25.", QValidator::Intermediate},
        {"256.1.1.1", QValidator::Invalid},
        {"1.2.3.4.", QValidator::Invalid},
        {"1234", QValidator::Invalid},
        {"0255.1.1.1", QValidator::Invalid},
        {"1.2.3.4 ", QValidator::Invalid},
        {"1.2.3.4\n", QValidator::Invalid},
        {"-1.2.3.4", QValidator::Invalid},
        {"a.b.c.d", QValidator::Invalid},
    };
    for (const TypedCase &typed : cases) {
        EXPECT_EQ(Check(field, QString::fromLatin1(typed.text)), typed.state) << typed.text;
    }
    // Digits of other scripts are not decimal digits here.
    EXPECT_EQ(Check(field, QString::fromUtf16(u"１.2.3.4")), QValidator::Invalid);
    // An Arabic-Indic one is a digit by Unicode, so a check based on QChar::isDigit would let it
    // through.
    EXPECT_EQ(Check(field, QString::fromUtf16(u"١.2.3.4")), QValidator::Invalid);
}

// The rule as the address control states it, one regular expression; the field must judge
// every text as it does, partial texts included.
TEST(IpAddressField, JudgesEveryTextAsTheOctetPattern) {
    // The alternatives cover 250 to 255, 200 to 249, and the rest up to 199 with leading zeros;
    // the final question mark allows an empty octet. For 256 the last alternative takes 25, and
    // the 6 left over is no dot, so the text is invalid.
    const QString octet = QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])?");
    const QRegularExpressionValidator pattern(
        QRegularExpression(QStringLiteral("^%1\\.%1\\.%1\\.%1$").arg(octet)));
    const IpAddressField field;
    auto expectSame = [&](const QString &text) {
        // validate() may change its argument, so the pattern gets a copy.
        QString copy = text;
        int pos = 0;
        EXPECT_EQ(Check(field, text), pattern.validate(copy, pos)) << text.toStdString();
    };

    // Every short text over digits that sit at the octet limits, the dot and a letter.
    const QString alphabet = QStringLiteral("02569.a");
    // Grows by one character per round. With seven characters and lengths 0 to 6 this gives 137257
    // texts.
    std::vector<QString> texts = {QString()};
    for (int length = 1; length <= 6; ++length) {
        // New texts are gathered apart, since appending to the vector being walked would
        // invalidate its iterators.
        std::vector<QString> longer;
        for (const QString &text : texts) {
            // Extending just the texts of the previous length keeps shorter ones from being built
            // twice.
            if (text.size() == length - 1) {
                for (const QChar character : alphabet) {
                    longer.push_back(text + character);
                }
            }
        }
        texts.insert(texts.end(), longer.begin(), longer.end());
    }
    for (const QString &text : texts) {
        expectSame(text);
    }

    // Whole addresses of octets around the limits, and with dots left over.
    const char *octets[] = {"",    "0",   "9",   "25",  "99",  "099", "199",  "249",
                            "250", "255", "256", "260", "300", "999", "0255", "1000"};
    for (const char *a : octets) {
        for (const char *b : octets) {
            for (const char *c : octets) {
                for (const char *d : {"", "0", "255", "256", "0255"}) {
                    const QString address = QStringLiteral("%1.%2.%3.%4").arg(a, b, c, d);
                    expectSame(address);
                    expectSame(address + QLatin1Char('.'));
                }
            }
        }
    }
}

}  // namespace
