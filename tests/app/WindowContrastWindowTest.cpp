// Every window reads on the desktop's own palette and on a dark one: each text is drawn in
// a colour that stands out from the background behind it.
#include "tests/app/MainWindowFixture.h"

#include "app/CAboutDlg.h"
#include "config/BluetoothSetting.h"
#include "config/CBlackMark.h"
#include "config/CCAdvencedDialog.h"
#include "config/CDIPsetDialog.h"
#include "config/CP58DipSetting.h"
#include "config/CP80DIPSetting.h"
#include "config/DlgSettingSavePaper.h"
#include "config/qr/CBarCodeDialog.h"
#include "controls/ProgressWindow.h"
#include "imaging/CDlg1d76.h"
#include "imaging/CDlgMultFlashDown.h"
#include "imaging/CDlgNvlogo2.h"
#include "imaging/CLogoDialog.h"
#include "link/SendControl.h"
#include "net/CComSetDialog.h"
#include "net/CDlgAutoIp.h"
#include "net/CNetMonitor.h"
#include "net/CNetSetting.h"
#include "net/CPingWindow.h"
#include "tests/support/WindowTestHelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <cmath>
#include <map>

namespace {

// The contrast ratio of two colours (1 to 21); 4.5 is what normal text needs to be read.
double Luminance(const QColor &color) {
    // Undoes the sRGB gamma curve, so that the weighted sum below adds up light and not stored
    // values: 0 stays 0 and 255 becomes 1.
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) +
           0.0722 * channel(color.blue());
}

// The order of the two colours does not matter. Black and white give (1 + 0.05) / (0 + 0.05) = 21,
// and two equal colours give 1.
double Contrast(const QColor &a, const QColor &b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kReadable = 4.5;

// The colour the widget's background is painted in: its own when it fills it, else that of
// the nearest widget above it that does.
QColor BackgroundBehind(const QWidget *widget, QPalette::ColorRole ownRole) {
    // Edits and lists paint their text on their own Base colour, whatever lies above them in the
    // widget tree.
    if (ownRole == QPalette::Base) {
        return widget->palette().color(QPalette::Active, QPalette::Base);
    }
    for (const QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
        // A label normally fills nothing, so the climb passes it and its unfilled parents. It
        // stops at the window at the latest, which counts even without autoFillBackground.
        if (w->autoFillBackground() || w->isWindow()) {
            return w->palette().color(QPalette::Active, w->backgroundRole());
        }
    }
    return widget->palette().color(QPalette::Active, QPalette::Window);
}

// What a look at the painted label gives: the colour of most of its pixels, and the pixel
// that differs most from it in brightness (a stroke of the text).
std::pair<QColor, QColor> PaintedColours(QWidget *label) {
    // Rendering the widget shows colours its palette does not tell, such as those of a style sheet
    // or of rich text.
    const QImage picture = label->grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            ++counts[picture.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = -1;
    // The strict comparison keeps the first of two equally frequent colours, and the map's order
    // makes that the same one on each run.
    for (const auto &[rgb, count] : counts) {
        if (count > most) {
            most = count;
            background = rgb;
        }
    }
    // Starts as the background itself: a label painted in a single colour then gives the same
    // colour twice, a contrast of 1, and fails the check.
    QColor text(background);
    for (const auto &entry : counts) {
        if (std::abs(Luminance(QColor(entry.first)) - Luminance(QColor(background))) >
            std::abs(Luminance(text) - Luminance(QColor(background)))) {
            text = QColor(entry.first);
        }
    }
    return {QColor(background), text};
}

QString Describe(const QWidget *widget, const QString &text, const QColor &fg, const QColor &bg) {
    return QStringLiteral("%1 \"%2\": %3 on %4")
        .arg(widget->objectName(), text.left(30), fg.name(), bg.name());
}

// Every text of the window that shows, checked against what is behind it.
void ExpectReadable(QWidget *window, const char *windowName) {
    window->show();
    // Lets the pending show, layout and paint events run before the widgets are looked at.
    QApplication::processEvents();
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // Asks about visibility relative to the window, so that controls it hides, with everything
        // inside them, are left out.
        if (!widget->isVisibleTo(window)) {
            continue;
        }
        QString text;
        QPalette::ColorRole foreground = widget->foregroundRole();
        QPalette::ColorRole background = QPalette::Window;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            text = label->text();
        } else if (auto *box = qobject_cast<QGroupBox *>(widget)) {
            text = box->title();
            foreground = QPalette::WindowText;
        } else if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget)) {
            text = static_cast<QAbstractButton *>(widget)->text();
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            text = edit->text().isEmpty() ? QStringLiteral("(edit)") : edit->text();
            foreground = QPalette::Text;
            background = QPalette::Base;
        } else if (qobject_cast<QPlainTextEdit *>(widget) ||
                   qobject_cast<QAbstractItemView *>(widget)) {
            text = QStringLiteral("(text box)");
            foreground = QPalette::Text;
            background = QPalette::Base;
        }
        // Drops blank labels and also the widgets that matched no branch above, such as push
        // buttons, whose text was never filled in.
        if (text.trimmed().isEmpty()) {
            continue;
        }
        // The Active colour group is named here and in BackgroundBehind, so the result does not
        // depend on whether the window has the focus.
        const QColor fg = widget->palette().color(QPalette::Active, foreground);
        const QColor bg = BackgroundBehind(widget, background);
        EXPECT_GE(Contrast(fg, bg), kReadable)
            << windowName << ": " << Describe(widget, text, fg, bg).toStdString();
        // Labels are checked a second time on their pixels. A label without area has none to look
        // at.
        if (qobject_cast<QLabel *>(widget) != nullptr && !widget->size().isEmpty()) {
            const auto [paintedBackground, paintedText] = PaintedColours(widget);
            EXPECT_GE(Contrast(paintedText, paintedBackground), kReadable)
                << windowName << " as painted: "
                << Describe(widget, text, paintedText, paintedBackground).toStdString();
        }
    }
}

// Holds a function that makes the window and not the window itself: kWindows is filled during
// static initialisation, when there is no QApplication yet and no widget may be created.
struct WindowCase {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// GoogleTest finds this by argument type and shows the window's name in messages in place of the
// raw bytes.
void PrintTo(const WindowCase &c, std::ostream *out) {
    *out << c.name;
}

template <typename Window>
std::function<std::unique_ptr<QWidget>()> Make() {
    return [] { return std::make_unique<Window>(); };
}

// Stands at namespace scope so that the capture-free lambda in kWindows can name it and it
// outlives each window made with it.
SendControl progressControl;

const WindowCase kWindows[] = {
    {"CCAdvencedDialog", Make<CCAdvencedDialog>()},
    {"CBlackMark", Make<CBlackMark>()},
    {"CDIPsetDialog", Make<CDIPsetDialog>()},
    {"CP58DipSetting", Make<CP58DipSetting>()},
    {"CP80DIPSetting", Make<CP80DIPSetting>()},
    {"DlgSettingSavePaper", Make<DlgSettingSavePaper>()},
    {"BluetoothSetting", Make<BluetoothSetting>()},
    {"CBarCodeDialog", Make<CBarCodeDialog>()},
    {"CLogoDialog", Make<CLogoDialog>()},
    {"CDlgNvlogo2", Make<CDlgNvlogo2>()},
    {"CDlgMultFlashDown", Make<CDlgMultFlashDown>()},
    {"CDlg1d76", Make<CDlg1d76>()},
    {"CNetSetting", Make<CNetSetting>()},
    {"CComSetDialog", Make<CComSetDialog>()},
    {"CDlgAutoIp", Make<CDlgAutoIp>()},
    {"CNetMonitor", Make<CNetMonitor>()},
    {"CAboutDlg", Make<CAboutDlg>()},
    {"CPingWindow", [] { return std::make_unique<CPingWindow>(nullptr, 0x7F730501u); }},
    {"ProgressWindow", [] { return std::make_unique<ProgressWindow>(nullptr, progressControl); }},
};

enum class Theme { Desktop, Dark };

void PrintTo(Theme theme, std::ostream *out) {
    *out << (theme == Theme::Dark ? "dark" : "desktop");
}

// Runs one window under one theme. The palette belongs to the whole application, so it has to be
// set before the window is made and put back after the test.
class ContrastTest : public MainWindowTest,
                     public ::testing::WithParamInterface<std::tuple<WindowCase, Theme>> {
  protected:
    // Members are initialised before this body runs, so desktop_ already holds the old palette
    // when the dark one replaces it.
    ContrastTest() {
        if (std::get<1>(GetParam()) == Theme::Dark) {
            QApplication::setPalette(DarkDesktopPalette());
        }
    }
    ~ContrastTest() override { QApplication::setPalette(desktop_); }

    const QPalette desktop_ = QApplication::palette();
};

TEST_P(ContrastTest, EveryTextStandsOutFromItsBackground) {
    const WindowCase &c = std::get<0>(GetParam());
    // A local of the test body, so the window is gone before the fixture's destructor changes the
    // palette back. The main window is not opened here; the base fixture only supplies its
    // surroundings.
    std::unique_ptr<QWidget> window = c.make();
    ExpectReadable(window.get(), c.name);
}

// Crosses each window with both themes, giving names such as CBlackMarkDark. GoogleTest accepts
// only letters, digits and underscores there, which a new entry's name in kWindows must respect.
INSTANTIATE_TEST_SUITE_P(EachWindow, ContrastTest,
                         ::testing::Combine(::testing::ValuesIn(kWindows),
                                            ::testing::Values(Theme::Desktop, Theme::Dark)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Theme::Dark ? "Dark" : "Desktop");
                         });

// The main window has its own suite because the fixture makes it through Open and keeps it in
// window_, where kWindows needs a function that hands over a new widget.
class MainWindowContrastTest : public MainWindowTest,
                               public ::testing::WithParamInterface<Theme> {};

TEST_P(MainWindowContrastTest, EveryTextStandsOutFromItsBackground) {
    // Saved and restored in the body, as this fixture has no member for it. The checks in between
    // are EXPECTs, which do not return early, so a failed one still reaches the restoring line.
    const QPalette desktop = QApplication::palette();
    if (GetParam() == Theme::Dark) {
        QApplication::setPalette(DarkDesktopPalette());
    }
    Open();
    ExpectReadable(&window(), "CKORVEXDlg");
    QApplication::setPalette(desktop);
}

INSTANTIATE_TEST_SUITE_P(Themes, MainWindowContrastTest,
                         ::testing::Values(Theme::Desktop, Theme::Dark), [](const auto &info) {
                             return info.param == Theme::Dark ? "Dark" : "Desktop";
                         });

}  // namespace
