// The advanced settings window and the logo window on a dark desktop with a 14-point
// font: every text fits, nothing overlaps, and the look still reads. The pictures go to the
// files named by KORVEX_SCREENSHOT_ADVANCED_DARK and KORVEX_SCREENSHOT_LOGO_DARK.
#include "config/CCAdvencedDialog.h"
#include "imaging/CLogoDialog.h"
#include "tests/support/FreshLink.h"
#include "tests/support/WindowTestHelpers.h"

#include <QApplication>
#include <QFont>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// A window under test, kept as a factory and not as a finished widget, because the table is built
// before the fixture exists and the window has to be made under the fixture's font and palette.
struct DarkCase {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    const char *pictureVariable;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DarkCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const DarkCase &c, std::ostream *out) {
    *out << c.name;
}

const DarkCase kWindows[] = {
    {"AdvancedSettings", [] { return std::make_unique<CCAdvencedDialog>(); },
     "KORVEX_SCREENSHOT_ADVANCED_DARK"},
    {"Logo", [] { return std::make_unique<CLogoDialog>(); }, "KORVEX_SCREENSHOT_LOGO_DARK"},
};

class DarkLargeFontTest : public ::testing::TestWithParam<DarkCase>, protected WindowTestHelpers {
  protected:
    // The members are initialised before this body runs, so usualFont_ and usualPalette_ hold the
    // look from before the calls below change it for the whole application. The destructor puts
    // both back for the tests that follow.
    DarkLargeFontTest() {
        QFont large = usualFont_;
        large.setPointSize(14);
        QApplication::setFont(large);
        QApplication::setPalette(DarkDesktopPalette());
    }
    ~DarkLargeFontTest() override {
        QApplication::setPalette(usualPalette_);
        QApplication::setFont(usualFont_);
    }

    FreshLink link_;
    const QFont usualFont_ = QApplication::font();
    const QPalette usualPalette_ = QApplication::palette();
};

TEST_P(DarkLargeFontTest, EveryTextFitsAndReadsOnTheLightBlueArea) {
    std::unique_ptr<QWidget> window = GetParam().make();
    window->show();
    QApplication::processEvents();
    ExpectEveryTextFits(window.get());
    ExpectNoControlsOverlap(window.get());
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisibleTo(window.get()) && !label->text().isEmpty()) {
            // The expected colour is fixed and does not follow the desktop palette set by the
            // fixture.
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black))
                << label->objectName().toStdString();
        }
    }
    // The picture is saved only when the case's environment variable is set; getenv gives null
    // otherwise.
    if (const char *path = std::getenv(GetParam().pictureVariable)) {
        EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(path)));
    }
}

INSTANTIATE_TEST_SUITE_P(BothWindows, DarkLargeFontTest, ::testing::ValuesIn(kWindows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
