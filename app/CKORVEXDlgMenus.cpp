// Menus 130 (Chinese) and 145 (English) and the accelerators of table 136.
#include "app/CKORVEXDlg.h"
#include "app/CKORVEXDlgIds.h"

#include "app/core/MainTexts.h"
#include "controls/HanFont.h"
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
     {{kNewCommand, u"新建(&N)\tCtrl+N", u"&New\tCtrl+N", "Ctrl+N"},
      {kOpenCommand, u"打开(&O)...\tCtrl+O", u"&Open...\tCtrl+O", "Ctrl+O"},
      {kSaveCommand, u"保存(&S)\tCtrl+S", u"&Save\tCtrl+S", "Ctrl+S"},
      {kSaveAsCommand, u"另存为(&A)...\tCtrl+Shift+A", u"Save &As...\tCtrl+Shift+A",
       "Ctrl+Shift+A"},
      {kCloseCommand, u"关闭", u"&Close", nullptr},
      {0, nullptr, nullptr, nullptr},
      {kSelectAllCommand, u"全选\tCtrl+A", u"Select A&ll\tCtrl+A", "Ctrl+A"},
      {kPrintCommand, u"打印(&P)\tCtrl+P", u"&Print\tCtrl+P", "Ctrl+P"},
      {0, nullptr, nullptr, nullptr},
      {kExitCommand, u"退出(&X)", u"E&xit", nullptr}}},
    {u"高级设置",
     u"Advanced",
     u'A',
     {{kBlackMarkCommand, u"黑标设置", u"BlackMark", nullptr},
      {kNetworkSettingsCommand, u"网络设置", u"Network Settings", nullptr},
      {kWifiSettingsCommand, u"WIFI设置", u"Wi-Fi Settings", nullptr},
      {kComSettingsCommand, u"端口设置", u"Com Settings", nullptr}}},
    {u"Logo",
     u"Logo",
     u'L',
     {{kLogoDownCommand, u"Logo下载\tCtrl+L", u"Logo Down\tCtrl+L", "Ctrl+L"}}},
    {u"Language",
     u"语言",
     u'G',
     {{kEnglishCommand, u"English", u"English", nullptr},
      {kChineseCommand, u"中文", u"中文", nullptr},
      {0, nullptr, nullptr, nullptr},
      {kFullViewCommand, kFullViewChinese, kFullViewEnglish, nullptr}}},
    {u"帮助",
     u"Help",
     u'H',
     {{kHelpTopicsCommand, u"帮助主题", u"Help Topics", nullptr},
      {kAboutCommand, u"关于(&A)...", u"&About...", nullptr}}},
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
    // The titles mix Chinese and Latin letters; the program's Chinese font holds both, so
    // that the bar is drawn from it alone, with no fallback search for either.
    QFont titles = WindowFont();
    titles.setFamilies({kHanFamily});
    bar->setFont(titles);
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
    // Help Topics has no handler; a command without one is shown greyed.
    bar->findChild<QAction *>(QString::number(kHelpTopicsCommand))->setEnabled(false);
    return bar;
}

// The start shows one language: the other's menu bar is built, with its commands bound,
// when the language is first switched to it.
QMenuBar *CKORVEXDlg::LanguageMenu(bool chinese) {
    std::unique_ptr<QMenuBar> &menu = chinese ? chineseMenu_ : englishMenu_;
    if (!menu) {
        menu.reset(BuildMenuBar(chinese));
        ConnectMenuCommands(menu.get());
        ConnectMenuOpeners(menu.get());
        menu->findChild<QAction *>(QString::number(kFullViewCommand))->setChecked(fullView_);
    }
    return menu.get();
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
