#include "controls/CodePageCheck.h"

#include "controls/MessageBox.h"
#include "link/Conversions.h"
#include "link/StatusText.h"

#include <QString>
#include <QStringList>

namespace {
// A longer list would not fit the box; its start is enough to see what is wrong.
constexpr size_t kCharactersListed = 20;

QString Described(char32_t character) {
    QString code = QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
    // An unpaired surrogate cannot be shown; its code says what it is.
    if (character >= 0xD800 && character <= 0xDFFF) {
        return code;
    }
    return QString::fromUcs4(&character, 1) + QStringLiteral(" (") + code + u')';
}
}  // namespace

bool ConfirmTextForCodePage(QWidget *window, const std::u16string &text, int codePage) {
    const std::vector<char32_t> lost = CharactersOutsideCodePage(text, codePage);
    if (lost.empty()) {
        return true;
    }
    QStringList listed;
    for (size_t i = 0; i < lost.size() && i < kCharactersListed; ++i) {
        listed.append(Described(lost[i]));
    }
    if (lost.size() > kCharactersListed) {
        listed.append(QStringLiteral("…"));
    }
    const QString question =
        QString::fromStdU16String(
            Pick(u"以下字符无法用代码页 %1 发送,将打印为“?”:%2。\n仍要发送吗?",
                 u"These characters cannot be sent in code page %1 and would be printed as "
                 u"\"?\": %2.\nSend anyway?"))
            .arg(codePage)
            .arg(listed.join(QStringLiteral(", ")));
    return MessageBox::show(window, question, QString(), QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Question) == QMessageBox::Yes;
}
