// The main window's language switch.
#include "app/CKORVEXDlg.h"

#include "app/core/MainTexts.h"
#include "controls/HanFont.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

// The window's font names the program's Chinese font once the window shows Chinese: in
// Chinese, and in the full view, whose labels are partly Chinese in English too. Until
// then it names one family, which asks Qt for no fallback list.
void CKORVEXDlg::UseHanFontInWindow() {
    if (!hanFontInWindow_) {
        hanFontInWindow_ = true;
        setFont(WithHanFont(WindowFont()));
    }
}

void CKORVEXDlg::ApplyLanguage(bool chinese) {
    ReadControls();
    if (chinese) {
        UseHanFontInWindow();
    }
    ShowMenu(LanguageMenu(chinese));
    for (const LanguageText &entry : kLanguageTexts) {
        const QString text = QString::fromUtf16(chinese ? entry.chinese : entry.english);
        QWidget *control = Find<QWidget>(entry.id);
        if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            button->setText(text);
        } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
            group->setTitle(text);
        } else if (auto *label = qobject_cast<QLabel *>(control)) {
            label->setText(text);
        }
    }
    state_.content = QString::fromUtf16(chinese ? kWelcomeChinese : kWelcomeEnglish);
    WriteControls();
}
