// The language switch of the main window and the messages that follow IsChinese.
#include "tests/app/MainWindowFixture.h"

#include "app/core/MainTexts.h"
#include "controls/MessageBox.h"
#include "link/StatusText.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>

namespace {
// The tests walk kLanguageTexts, whose entries hold a control's id with its layout, Chinese and
// English texts, and compare each with what TextOf reads from the window.
class LanguageTest : public MainWindowTest {
  protected:
    // Buttons and group boxes are tried first, and what remains must be a label: the last cast is
    // used unchecked, so an id of another kind of control cannot be passed.
    QString TextOf(int id) {
        QWidget *control = Find<QWidget>(id);
        if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            return button->text();
        }
        if (auto *group = qobject_cast<QGroupBox *>(control)) {
            return group->title();
        }
        return qobject_cast<QLabel *>(control)->text();
    }
    QStringList MenuTitles() {
        QStringList titles;
        for (QAction *menu : window().findChild<QMenuBar *>()->actions()) {
            // As shown: the mnemonic's marker is not part of the text.
            titles << QString(menu->text()).remove(QLatin1Char('&'));
        }
        return titles;
    }
};

TEST_F(LanguageTest, FreshStartShowsTheLayoutTexts) {
    Open();
    // The fresh window is held against the layout column, which is kept apart from the English one
    // that a switch brings.
    for (const LanguageText &entry : kLanguageTexts) {
        EXPECT_EQ(TextOf(entry.id), QString::fromUtf16(entry.layout)) << entry.id;
    }
}

TEST_F(LanguageTest, ChineseThenEnglishSwitchEveryTextMenuAndWelcome) {
    Open();
    // Something other than a welcome text, so the check below shows that the switch replaces even
    // what the user has typed.
    SetContent("typed by the user");
    Trigger(32840);
    EXPECT_TRUE(IsChinese);
    for (const LanguageText &entry : kLanguageTexts) {
        EXPECT_EQ(TextOf(entry.id), QString::fromUtf16(entry.chinese)) << entry.id;
    }
    // Written out here, so the Print button is checked independently of the table.
    EXPECT_EQ(TextOf(1031), "打印");
    EXPECT_EQ(Content(), QString::fromUtf16(kWelcomeChinese));
    EXPECT_EQ(MenuTitles(), (QStringList{"文件", "高级设置", "Logo", "Language", "帮助"}));

    Trigger(32839);
    EXPECT_FALSE(IsChinese);
    for (const LanguageText &entry : kLanguageTexts) {
        EXPECT_EQ(TextOf(entry.id), QString::fromUtf16(entry.english)) << entry.id;
    }
    EXPECT_EQ(TextOf(1031), "Print");
    EXPECT_EQ(Content(), QString::fromUtf16(kWelcomeEnglish));
    // The language menu is titled in the other language, so that a reader of that one can find it.
    EXPECT_EQ(MenuTitles(), (QStringList{"File", "Advanced", "Logo", "语言", "Help"}));
    EXPECT_EQ(window().windowTitle(), "Quvra Panel Printer Tools");
    EXPECT_EQ(Find<QComboBox>(1021)->itemText(2), "RTS");
}

TEST_F(LanguageTest, MessagesFollowIsChinese) {
    Open();
    Trigger(32840);
    SetContent("");
    Click(1031);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"输入数据为空!"});
    // Another window may clear the flag without touching the main window's texts.
    IsChinese = false;
    // The message is chosen by the flag at the moment of the click, while the button keeps the
    // caption of the last switch.
    Click(1031);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"The input data is empty!"});
    EXPECT_EQ(TextOf(1031), "打印");
}

TEST_F(LanguageTest, ChineseMenuCarriesTheSameCommandsAndAccelerators) {
    Open();
    Trigger(32840);
    EXPECT_EQ(Action(32802)->shortcut(), QKeySequence("Ctrl+P"));
    // Empty content makes the print command stop at a message, which shows that the menu item is
    // connected without needing a printer.
    SetContent("");
    Trigger(32802);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"输入数据为空!"});
}
}  // namespace
