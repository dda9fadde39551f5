/*
 * Drives the main window's buttons and menu commands and checks which modal window each one opens,
 * in both languages. A modal window holds up the call that opens it, so the tests queue a zero
 * timer first; it fires inside the window's own event loop, examines the active modal window and
 * closes it, which lets the command return. The openers must be registered before a command is
 * run. Two further tests open the network settings by name and check that the communication
 * settings start with the network link closed.
 */
#include "app/WindowOpeners.h"
#include "config/CBlackMark.h"
#include "config/CCAdvencedDialog.h"
#include "controls/WindowOpeners.h"
#include "imaging/CLogoDialog.h"
#include "imaging/OpenLogoWindow.h"
#include "link/Link.h"
#include "net/CComSetDialog.h"
#include "net/CDlgAutoIp.h"
#include "net/CNetSetting.h"
#include "tests/app/HanFontCoverage.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/LoopbackPrinter.h"

#include <QApplication>
#include <QTimer>

namespace {

// A command and the test its window must pass. The flag tells whether the id belongs to a menu
// command, run with Trigger, or to a button, run with Click.
struct OpenerCase {
    const char *name;
    int id;
    bool isMenuCommand;
    std::function<bool(QWidget *modal)> isExpected;
};

// Also answers false for a null pointer, since qobject_cast passes null through; callers need no
// check of their own.
template <typename Window>
bool Is(QWidget *modal) {
    return qobject_cast<Window *>(modal) != nullptr;
}

class MainOpeners : public MainWindowTest, public ::testing::WithParamInterface<OpenerCase> {
  protected:
    // Runs the command and looks at the modal window it opened, then closes that window.
    bool OpensExpectedWindow() {
        bool expected = false;
        bool opened = false;
        // Has to be queued before the command: Trigger or Click does not return until the window
        // it opened has closed.
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // The main window can itself be the active modal widget, and must not pass for a
            // window opened by the command.
            if (modal != nullptr && modal != window_.get()) {
                opened = true;
                expected = GetParam().isExpected(modal);
                // Ends the window's event loop; without it the command below would never return.
                modal->close();
            }
        });
        if (GetParam().isMenuCommand) {
            Trigger(GetParam().id);
        } else {
            Click(GetParam().id);
        }
        // If no window opened, the timer has not fired yet. It must do so here, while the two
        // locals it refers to still exist.
        QApplication::processEvents();
        return opened && expected;
    }
};

TEST_P(MainOpeners, OpenTheirWindowModally) {
    RegisterWindowOpeners();
    Open();
    EXPECT_TRUE(OpensExpectedWindow());
}

// The Chinese menu is built when the language is first switched to it; its commands open
// the same windows.
TEST_P(MainOpeners, OpenTheirWindowInTheOtherLanguage) {
    RegisterWindowOpeners();
    Open();
    Trigger(32840);
    EXPECT_TRUE(OpensExpectedWindow());
}

// Every text the window shows in Chinese is drawn from its controls' fonts and the
// program's Chinese font, without a system fallback.
TEST_P(MainOpeners, ShowTheirChineseTextsInTheWindowsFonts) {
    // Called before the main window is made, so the program's Chinese font is in place when the
    // texts are checked.
    ASSERT_TRUE(UseProgramHanFont());
    RegisterWindowOpeners();
    Open();
    Trigger(32840);
    // Starts with an entry, so a command that opens nothing fails the final comparison instead of
    // passing with an empty list.
    QStringList missing{QStringLiteral("no window opened")};
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != window_.get()) {
            missing = CharactersMissingFromHanFont(modal);
            modal->close();
        }
    });
    if (GetParam().isMenuCommand) {
        Trigger(GetParam().id);
    } else {
        Click(GetParam().id);
    }
    QApplication::processEvents();
    EXPECT_EQ(missing, QStringList());
}

// A plain type check is enough for most windows. The black mark window must also be in its
// Standard mode, and the logo window must be the one that OpenLogoWindow() reports.
INSTANTIATE_TEST_SUITE_P(
    Windows, MainOpeners,
    ::testing::Values(OpenerCase{"AdvancedSettings", 1030, false, Is<CCAdvencedDialog>},
                      OpenerCase{"BlackMarkMode0", 32841, true,
                                 [](QWidget *modal) {
                                     auto *window = qobject_cast<CBlackMark *>(modal);
                                     return window != nullptr &&
                                            window->mode() == BlackMarkMode::Standard;
                                 }},
                      OpenerCase{"NetworkSettings", 32844, true, Is<CNetSetting>},
                      OpenerCase{"WifiSettings", 32845, true, Is<CNetSetting>},
                      OpenerCase{"CommunicationSettings", 32835, true, Is<CComSetDialog>},
                      OpenerCase{"AutomaticIp", 1022, false, Is<CDlgAutoIp>},
                      OpenerCase{"Logo", 32800, true,
                                 [](QWidget *modal) {
                                     return Is<CLogoDialog>(modal) && OpenLogoWindow() == modal;
                                 }}),
    [](const auto &info) { return std::string(info.param.name); });

// The advanced settings window's LAN button opens the network settings window through the
// program's openers.
TEST_F(MainWindowTest, AdvancedWindowOpensTheNetworkSettingsWindow) {
    RegisterWindowOpeners();
    Open();
    bool isNetworkSettings = false;
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        isNetworkSettings = Is<CNetSetting>(modal);
        if (modal != nullptr) {
            modal->close();
        }
    });
    // Asks for the window by its registered class name, with the main window as parent. The call
    // returns once the timer has closed the window.
    EXPECT_TRUE(OpenRegisteredWindow("CNetSetting", window_.get()));
    EXPECT_TRUE(isNetworkSettings);
}

// The communication settings window starts from closed links: a connection made before
// it opens is gone once it is open.
TEST_F(MainWindowTest, CommunicationSettingsCloseTheNetworkLinkFirst) {
    RegisterWindowOpeners();
    LoopbackPrinter printer("127.30.9.1");
    Open();
    ChangeLinkSettings([&](LinkState &link) {
        link.panelPrinterIp = printer.ip();
        link.portKind = PortKind::NET;
    });
    const uint8_t block[] = {0x1B, 0x40};
    // Sending opens the network link, so there is a connection to lose. Without it the later check
    // would hold even if nothing had been closed.
    ASSERT_TRUE(SendToPrinter(block, sizeof block));
    ASSERT_TRUE(printer.waitForBytes(2));

    bool closedWhileOpen = false;
    QTimer::singleShot(0, [&] {
        if (auto *modal = qobject_cast<CComSetDialog *>(QApplication::activeModalWidget())) {
            // Read while the communication window is still open; checked after Trigger returns, it
            // could not tell closing at the start from closing at the end.
            closedWhileOpen = !PortIsOpen(PortKind::NET);
            modal->close();
        }
    });
    Trigger(32835);
    QApplication::processEvents();
    EXPECT_TRUE(closedWhileOpen);
    EXPECT_TRUE(printer.waitForEnded(0));
}

}  // namespace
