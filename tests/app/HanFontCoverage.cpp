/*
 * Finds characters that a window could only show through a system fallback font. The texts of the
 * window and its descendant widgets are gathered with the font each is drawn in, then each
 * character is looked up in that font and in the Chinese font's data. What neither holds is listed
 * with its text.
 */
#include "tests/app/HanFontCoverage.h"

#include "app/CKORVEXDlg.h"
#include "controls/HanFont.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QTabBar>

#include <utility>
#include <vector>

namespace {

using ShownText = std::pair<QString, QFont>;

void AddTextsOf(QWidget *widget, std::vector<ShownText> &texts) {
    const QFont font = widget->font();
    auto add = [&](const QString &text) { texts.emplace_back(text, font); };
    add(widget->windowTitle());
    add(widget->toolTip());
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        add(button->text());
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        add(label->text());
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        add(group->title());
    } else if (auto *list = qobject_cast<QComboBox *>(widget)) {
        for (int i = 0; i < list->count(); ++i) {
            add(list->itemText(i));
        }
    } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        add(line->text());
        add(line->placeholderText());
    } else if (auto *edit = qobject_cast<QPlainTextEdit *>(widget)) {
        add(edit->toPlainText());
    } else if (auto *entries = qobject_cast<QListWidget *>(widget)) {
        for (int i = 0; i < entries->count(); ++i) {
            add(entries->item(i)->text());
        }
    } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            add(tabs->tabText(i));
        }
    }
    // Takes direct children only, as the caller visits every descendant widget itself; a deeper
    // action would otherwise also be paired with this widget's font.
    for (QAction *action : widget->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
        add(action->text());
    }
}

}  // namespace

bool UseProgramHanFont() {
    // The static runs UseHanFont once per process; later calls return that first result, even when
    // it was false.
    static const bool added = UseHanFont({QApplication::font(), CKORVEXDlg::WindowFont()});
    return added;
}

QStringList CharactersMissingFromHanFont(QWidget *window) {
    std::vector<ShownText> texts;
    // findChildren leaves out the window itself, so its own texts are added here.
    AddTextsOf(window, texts);
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        AddTextsOf(widget, texts);
    }
    const QRawFont han(HanFontData(), 12);
    QStringList missing;
    for (const auto &[text, font] : texts) {
        QFont alone(font);
        // Without this Qt may merge in other fonts for missing characters, and the check would no
        // longer speak for this font alone.
        alone.setStyleStrategy(QFont::NoFontMerging);
        const QFontMetrics own(alone);
        // Works on whole code points, so a character stored as a surrogate pair is looked up once
        // and not as two halves.
        for (const uint c : text.toUcs4()) {
            if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control ||
                own.inFontUcs4(c) || han.supportsCharacter(c)) {
                continue;
            }
            // Pads to four hex digits, so 0xE9 gives U+00e9. The text is filled in last, so a
            // percent sequence inside it is not taken for a placeholder.
            missing << QStringLiteral("U+%1 in %2").arg(c, 4, 16, QLatin1Char('0')).arg(text);
        }
    }
    missing.removeDuplicates();
    return missing;
}
