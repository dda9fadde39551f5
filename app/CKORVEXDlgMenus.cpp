// Menus 130 (Chinese) and 145 (English) and the accelerators of table 136.
#include "app/CKORVEXDlg.h"

#include "app/core/MainTexts.h"
#include "controls/KorvexDialog.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
struct Item {
    int command;
    const char16_t *chinese;
    const char16_t *english;
    const char *accelerator;  // table 136, nullptr for none
};
struct Popup {
    const char16_t *chinese;
    const char16_t *english;
    // Alt and this key open the popup: underlined in a title that holds the letter, a
    // shortcut of the menu bar in one that does not (the Chinese titles).
    char16_t mnemonic;
    std::initializer_list<Item> items;
};

// A command id of 0 is a separator.
const Popup kPopups[] = {
    {u"文件",
     u"File",
     u'F',
     {{32794, u"新建(&N)\tCtrl+N", u"&New\tCtrl+N", "Ctrl+N"},
      {32801, u"打开(&O)...\tCtrl+O", u"&Open...\tCtrl+O", "Ctrl+O"},
      {32795, u"保存(&S)\tCtrl+S", u"&Save\tCtrl+S", "Ctrl+S"},
      {32796, u"另存为(&A)...\tCtrl+Shift+A", u"Save &As...\tCtrl+Shift+A", "Ctrl+Shift+A"},
      {32804, u"关闭", u"&Close", nullptr},
      {0, nullptr, nullptr, nullptr},
      {32849, u"全选\tCtrl+A", u"Select A&ll\tCtrl+A", "Ctrl+A"},
      {32802, u"打印(&P)\tCtrl+P", u"&Print\tCtrl+P", "Ctrl+P"},
      {0, nullptr, nullptr, nullptr},
      {32799, u"退出(&X)", u"E&xit", nullptr}}},
    {u"高级设置",
     u"Advanced",
     u'A',
     {{32841, u"黑标设置", u"BlackMark", nullptr},
      {32844, u"网络设置", u"Network Settings", nullptr},
      {32845, u"WIFI设置", u"Wi-Fi Settings", nullptr},
      {32835, u"端口设置", u"Com Settings", nullptr}}},
    {u"Logo", u"Logo", u'L', {{32800, u"Logo下载\tCtrl+L", u"Logo Down\tCtrl+L", "Ctrl+L"}}},
    {u"Language",
     u"语言",
     u'G',
     {{32839, u"English", u"English", nullptr},
      {32840, u"中文", u"中文", nullptr},
      {0, nullptr, nullptr, nullptr},
      {kFullViewCommand, kFullViewChinese, kFullViewEnglish, nullptr}}},
    {u"帮助",
     u"Help",
     u'H',
     {{32785, u"帮助主题", u"Help Topics", nullptr},
      {32838, u"关于(&A)...", u"&About...", nullptr}}},
};

// The title with its mnemonic marked before the first occurrence of the letter; without it
// when the title has no such letter.
QString WithMnemonic(const QString &title, char16_t letter, bool &marked) {
    const qsizetype at = title.indexOf(QChar(letter), 0, Qt::CaseInsensitive);
    marked = at >= 0;
    if (!marked) {
        return title;
    }
    return title.left(at) + QLatin1Char('&') + title.mid(at);
}
}  // namespace

QMenuBar *CKORVEXDlg::BuildMenuBar(bool chinese) {
    auto *bar = new QMenuBar;
    for (const Popup &popup : kPopups) {
        bool marked = false;
        const QString title = WithMnemonic(
            QString::fromUtf16(chinese ? popup.chinese : popup.english), popup.mnemonic, marked);
        QMenu *menu = bar->addMenu(title);
        if (!marked) {
            auto *open = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(popup.mnemonic)), bar);
            connect(open, &QShortcut::activated, bar,
                    [bar, menu] { bar->setActiveAction(menu->menuAction()); });
        }
        for (const Item &item : popup.items) {
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            QAction *action =
                menu->addAction(QString::fromUtf16(chinese ? item.chinese : item.english));
            WithId(action, item.command);
            if (item.accelerator != nullptr) {
                action->setShortcut(QKeySequence(QString::fromLatin1(item.accelerator)));
                action->setShortcutContext(Qt::WindowShortcut);
            }
        }
    }
    bar->findChild<QAction *>(QString::number(kFullViewCommand))->setCheckable(true);
    // 32785 has no handler; a command without one is shown greyed.
    bar->findChild<QAction *>(QStringLiteral("32785"))->setEnabled(false);
    return bar;
}

void CKORVEXDlg::BuildMenus() {
    chineseMenu_.reset(BuildMenuBar(true));
    englishMenu_.reset(BuildMenuBar(false));
}

// Only the shown menu belongs to the window: its commands and accelerators are the live
// ones, and a control or command id finds exactly one object.
void CKORVEXDlg::ShowMenu(QMenuBar *menu) {
    if (shownMenu_ == menu) {
        return;
    }
    if (shownMenu_ != nullptr) {
        shownMenu_->hide();
        shownMenu_->setParent(nullptr);
    }
    shownMenu_ = menu;
    layout_->setMenuBar(menu);
    menu->show();
}

QAction *CKORVEXDlg::MenuAction(int commandId) const {
    return shownMenu_ == nullptr ? nullptr
                                 : shownMenu_->findChild<QAction *>(QString::number(commandId));
}
