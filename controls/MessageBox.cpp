/*
 * Shows a modal box and returns the button pressed, or in test mode records the text and answers
 * at once. The mode, the prepared answer and the recorded texts are shared by all callers.
 */
#include "controls/MessageBox.h"

#include <QApplication>

#include <optional>

namespace {
bool testMode = false;
std::optional<QMessageBox::StandardButton> nextAnswer;
QStringList shown;

QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons) {
    // The order of this list decides, not the order at the call: Yes with No gives Yes, and Retry
    // with Cancel gives Cancel.
    for (auto candidate : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel,
                           QMessageBox::Retry, QMessageBox::Ignore}) {
        if (buttons.testFlag(candidate)) {
            return candidate;
        }
    }
    return QMessageBox::Ok;
}
}  // namespace

QMessageBox::StandardButton MessageBox::show(QWidget *parent, const QString &text,
                                             const QString &title,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::Icon icon) {
    if (testMode) {
        shown.append(text);
        auto answer = nextAnswer.value_or(firstButton(buttons));
        // A prepared answer serves one box; the next falls back to its first button.
        nextAnswer.reset();
        return answer;
    }
    QMessageBox box(icon, title.isEmpty() ? QApplication::applicationDisplayName() : title, text,
                    buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void MessageBox::setTestMode(bool on) {
    testMode = on;
}
void MessageBox::setNextAnswer(QMessageBox::StandardButton answer) {
    nextAnswer = answer;
}
QStringList MessageBox::shownTexts() {
    return shown;
}

QStringList MessageBox::takeShownTexts() {
    QStringList texts;
    // The swap also empties the record, so the next call returns later texts alone.
    texts.swap(shown);
    return texts;
}
