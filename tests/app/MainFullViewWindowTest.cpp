// The full view (menu command 32900): every control the layout hides becomes reachable,
// without overlaps and in an order that follows the eye, and the choice survives a
// restart through Printer.ini. Switched off, the window is its layout.
#include "tests/app/MainWindowFixture.h"

#include "controls/MessageBox.h"
#include "link/Settings.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QMenuBar>

#include <cstdlib>
#include <fstream>

namespace {

// The controls the full view shows: the network panel and the LAN port, the status line,
// the send panel, the serial number and the clock.
const std::vector<int> kRevealed = {1003, 1112, 1113, 1114, 1115, 1116, 1010, 1011, 1012, 1013,
                                    1014, 1015, 1016, 1017, 1018, 1022, 1067, 1213, 1105, 1117,
                                    1118, 1020, 1023, 1024, 1025, 1081, 1119, 1082, 1156, 1084,
                                    1215, 1085, 1226, 1274, 1157, 1051, 1069, 1152};
// Hidden in the layout and not part of the full view.
const std::vector<int> kStillHidden = {1000, 1004, 1005, 1029, 1110, 1007, 1148};

// Each test toggles command 32900 on a freshly opened window and compares the result with the
// layout. kRevealed must be hidden in the layout and visible in the full view; kStillHidden must
// stay hidden even there.
class FullViewTest : public MainWindowTest {
  protected:
    // Turns horizontal dialog units into pixels for the window's font. The sample has 52 letters,
    // so dividing by 26, adding 1 and halving gives the average letter width, rounded. An advance
    // of 364 gives 14, then 15 / 2 = 7 pixels.
    int Units(int x) const {
        const QFontMetrics metrics(window_->font());
        const int average =
            (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
                 26 +
             1) /
            2;
        // Four units make one average letter. Multiplying first keeps the fraction until the end:
        // 342 units at 7 pixels are 2394 / 4 = 598, while 342 / 4 * 7 would give 595.
        return average * x / 4;
    }
    bool Shown(int id) { return Find<QWidget>(id)->isVisible(); }
    // The numbered controls that the Tab key reaches, in the order it reaches them.
    std::vector<int> TabOrder() {
        std::vector<int> order;
        // The focus chain is a ring, so the walk may begin at any member; 1001 is the first stop
        // expected in both views.
        QWidget *start = Find<QWidget>(1001);
        QWidget *at = start;
        do {
            bool numbered = false;
            const int id = at->objectName().toInt(&numbered);
            // The chain also holds hidden widgets, unnamed ones and the inner parts of compound
            // controls. A name that is not a number leaves numbered false, and a control that
            // takes focus by click only lacks the TabFocus bit.
            if (numbered && at->isVisible() && (at->focusPolicy() & Qt::TabFocus) != 0) {
                order.push_back(id);
            }
            at = at->nextInFocusChain();
        } while (at != start);
        return order;
    }
    // The state expected on a fresh start, after switching the full view off, and after a restart
    // with it off. isHidden() asks whether the control itself was hidden, so it does not pass
    // merely because a parent is not shown.
    void ExpectLayoutView() {
        EXPECT_FALSE(window_->fullView());
        EXPECT_FALSE(Action(32900)->isChecked());
        for (int id : kRevealed) {
            EXPECT_TRUE(Find<QWidget>(id)->isHidden()) << id;
        }
        EXPECT_EQ(window_->width(), Units(342));
    }
};

TEST_F(FullViewTest, ShowsTheHiddenControlsAndGivesTheLayoutBack) {
    Open();
    // Taken before the first switch, so that the return to the layout is measured against real
    // positions and not only against visibility.
    const QRect contentLayout = Find<QWidget>(1019)->geometry();
    const QSize layoutSize = window_->size();
    ExpectLayoutView();
    EXPECT_TRUE(Action(32900)->isCheckable());
    EXPECT_EQ(Action(32900)->text(), "Full view");

    Trigger(32900);
    EXPECT_TRUE(window_->fullView());
    EXPECT_TRUE(Action(32900)->isChecked());
    for (int id : kRevealed) {
        EXPECT_TRUE(Shown(id)) << id;
    }
    for (int id : kStillHidden) {
        EXPECT_TRUE(Find<QWidget>(id)->isHidden()) << id;
    }
    // With an average letter of 7 pixels the width grows from 598 to 496 * 7 / 4 = 868.
    EXPECT_EQ(window_->width(), Units(496));
    EXPECT_GT(window_->height(), layoutSize.height());

    Trigger(32900);
    ExpectLayoutView();
    EXPECT_EQ(window_->size(), layoutSize);
    EXPECT_EQ(Find<QWidget>(1019)->geometry(), contentLayout);
}

TEST_F(FullViewTest, TheChoiceSurvivesARestartThroughPrinterIni) {
    Open();
    Trigger(32900);
    // Read while the window is still open: the choice is written at the switch, not at closing.
    // The default of -1 differs from both saved values, so a missing entry cannot pass for one.
    EXPECT_EQ(ReadIniIntFrom(SettingsFile(), u"Printer Set", u"Full View", -1), 1);
    CloseWindow();
    // The first window is destroyed before the next Open, so the new one cannot take the view from
    // the old object's members.
    window_.reset();
    Open();
    EXPECT_TRUE(window_->fullView());
    EXPECT_TRUE(Action(32900)->isChecked());
    EXPECT_TRUE(Shown(1016));
    // Switching off has to be saved as 0 too, or the third window would start in the full view
    // again.
    Trigger(32900);
    EXPECT_EQ(ReadIniIntFrom(SettingsFile(), u"Printer Set", u"Full View", -1), 0);
    CloseWindow();
    window_.reset();
    Open();
    ExpectLayoutView();
}

TEST_F(FullViewTest, NoControlOverlapsAnotherAndAllLieInsideTheWindow) {
    Open();
    Trigger(32900);
    std::vector<QWidget *> controls, groups;
    for (QWidget *control : window_->findChildren<QWidget *>()) {
        bool numbered = false;
        control->objectName().toInt(&numbered);
        // Only direct children of an unnamed parent are compared. Parts inside a named control lie
        // within it by design and would count as overlaps.
        if (!numbered || !control->isVisible() || control->parentWidget()->objectName() != "") {
            continue;
        }
        (qobject_cast<QGroupBox *>(control) ? groups : controls).push_back(control);
    }
    // Guards controls.front() below against an empty list, and proves that layout controls were
    // collected besides the revealed ones.
    ASSERT_GT(controls.size(), kRevealed.size());
    // geometry() is relative to the parent, so it is compared with the parent's own rectangle,
    // which starts at 0,0.
    const QRect client = controls.front()->parentWidget()->rect();
    for (auto *list : {&controls, &groups}) {
        for (size_t a = 0; a < list->size(); ++a) {
            EXPECT_TRUE(client.contains((*list)[a]->geometry()))
                << (*list)[a]->objectName().toStdString();
            // Starting at a + 1 visits each pair once and never compares a control with itself.
            // Rectangles that merely touch do not intersect: 10 pixels from x = 0 end at 9, next
            // to one that starts at 10.
            for (size_t b = a + 1; b < list->size(); ++b) {
                EXPECT_FALSE((*list)[a]->geometry().intersects((*list)[b]->geometry()))
                    << (*list)[a]->objectName().toStdString() << " overlaps "
                    << (*list)[b]->objectName().toStdString();
            }
        }
    }
}

TEST_F(FullViewTest, TheTabKeyFollowsTheEyeInBothViews) {
    Open();
    EXPECT_EQ(TabOrder(), (std::vector<int>{1001, 1002, 1006, 1008, 1009, 1021, 1019, 1031, 1027,
                                            1026, 1028, 1083, 1030}));
    // The 13 stops of the layout keep their relative order, and the revealed ones are slotted in
    // where they stand: 1003 between 1002 and 1006, 1010 and its followers after 1030.
    Trigger(32900);
    EXPECT_EQ(TabOrder(),
              (std::vector<int>{1001, 1002, 1003, 1006, 1008, 1009, 1021, 1226, 1019, 1020,
                                1024, 1025, 1081, 1082, 1084, 1215, 1085, 1031, 1027, 1026,
                                1028, 1083, 1030, 1010, 1011, 1012, 1013, 1014, 1015, 1016,
                                1017, 1018, 1022, 1067, 1157, 1051, 1069, 1105}));
}

TEST_F(FullViewTest, TheItemSpeaksTheMenusLanguage) {
    Open();
    Trigger(32840);
    EXPECT_EQ(Action(32900)->text(), "完整视图");
    // Switched while the Chinese menu is up, so the English menu has to learn of the state when it
    // returns.
    Trigger(32900);
    Trigger(32839);
    EXPECT_EQ(Action(32900)->text(), "Full view");
    EXPECT_TRUE(Action(32900)->isChecked());  // the English menu shows the state too
}

TEST_F(FullViewTest, AMenuFirstShownLaterShowsTheState) {
    Open();
    Trigger(32900);
    // Here the full view is already on before the Chinese menu is first shown, so its check mark
    // must come from the window's state and not from a click on that item.
    Trigger(32840);
    EXPECT_EQ(Action(32900)->text(), "完整视图");
    EXPECT_TRUE(Action(32900)->isChecked());
}

TEST_F(FullViewTest, AChoiceThatCannotBeSavedIsReported) {
    Open();
    const std::string blocker = link_.folder().file("not-a-folder");
    // The stream is a temporary, closed at the end of the statement. A regular file now stands
    // where a folder is needed, so Printer.ini cannot be created beneath it.
    std::ofstream(blocker) << "x";
    SetSettingsFolder(blocker);
    Trigger(32900);
    // A failed save does not undo the switch: the view changes and the user is told that the
    // choice will not last.
    EXPECT_TRUE(window_->fullView());
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{QString::fromStdString("The settings file " + blocker +
                                                 "/Printer.ini could not be written; the "
                                                 "setting was not saved!")});
}

// The two views as a user sees them; KORVEX_SCREENSHOT_LAYOUT and KORVEX_SCREENSHOT_FULL
// name files to keep the pictures in.
TEST_F(FullViewTest, BothViewsCanBePictured) {
    Open();
    const QImage layout = window_->grab().toImage();
    Trigger(32900);
    const QImage full = window_->grab().toImage();
    EXPECT_GT(full.width(), layout.width());
    EXPECT_GT(full.height(), layout.height());
    // With the variable unset getenv gives null and no picture is written; the size checks above
    // run either way.
    if (const char *path = std::getenv("KORVEX_SCREENSHOT_LAYOUT")) {
        EXPECT_TRUE(layout.save(QString::fromLocal8Bit(path)));
    }
    if (const char *path = std::getenv("KORVEX_SCREENSHOT_FULL")) {
        EXPECT_TRUE(full.save(QString::fromLocal8Bit(path)));
    }
}

}  // namespace
