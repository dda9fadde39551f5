// The top-level menus open from the keyboard: Alt and the menu's letter, in the English
// and in the Chinese menu alike.
#include "tests/app/MainWindowFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

class MenuKeysTest : public MainWindowTest {
  protected:
    // The popup that Alt and the key opened, as its title is shown; empty when none.
    QString OpenedBy(Qt::Key key) {
        QTest::keyClick(&window(), key, Qt::AltModifier);
        QString opened;
        for (QAction *entry : window().findChild<QMenuBar *>()->actions()) {
            if (entry->menu()->isVisible()) {
                opened = QString(entry->text()).remove(QLatin1Char('&'));
                entry->menu()->hide();
            }
        }
        return opened;
    }
};

TEST_F(MenuKeysTest, AltAndTheLetterOpenEachMenu) {
    Open();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    const struct {
        Qt::Key key;
        const char16_t *english;
        const char16_t *chinese;
    } menus[] = {{Qt::Key_F, u"File", u"文件"},
                 {Qt::Key_A, u"Advanced", u"高级设置"},
                 {Qt::Key_L, u"Logo", u"Logo"},
                 {Qt::Key_G, u"语言", u"Language"},
                 {Qt::Key_H, u"Help", u"帮助"}};
    for (const auto &menu : menus) {
        EXPECT_EQ(OpenedBy(menu.key), QString::fromUtf16(menu.english)) << menu.key;
    }
    Trigger(32840);
    for (const auto &menu : menus) {
        EXPECT_EQ(OpenedBy(menu.key), QString::fromUtf16(menu.chinese)) << menu.key;
    }
}

}  // namespace
