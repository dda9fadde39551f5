// The picture windows are laid out by Qt's layouts: at the usual font every control keeps
// its place and size; at a larger font nothing is cut, nothing overlaps and the window
// grows.
#include "imaging/CDlg1d76.h"
#include "imaging/CDlgMultFlashDown.h"
#include "imaging/CDlgNvlogo2.h"
#include "imaging/CLogoDialog.h"
#include "tests/imaging/PictureWindowFixture.h"

#include <QApplication>
#include <QFont>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct Place {
    int id;
    QRect rect;  // in the window; an empty size: only the place is fixed
};

// The window to open, with the size and places expected of it. It holds a function rather than a
// finished window because kWindows is static data, and Qt needs a QApplication before a widget can
// be constructed.
struct LayoutCase {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    QSize size;
    std::vector<Place> places;
};

// GoogleTest finds this through the argument's type and prints the name in a failure message
// instead of the raw bytes of the struct.
void PrintTo(const LayoutCase &c, std::ostream *out) {
    *out << c.name;
}

template <typename Window>
std::function<std::unique_ptr<QWidget>()> Make() {
    return [] { return std::make_unique<Window>(); };
}

// The column of buttons and options the logo and NV graphics windows share.
std::vector<Place> StoredImagePlaces(int groupHeight, std::vector<Place> more) {
    // The zero size of 1106 makes its rectangle empty, so only its corner at 20, 100 is compared;
    // the other entries are compared in full.
    std::vector<Place> places = {{1154, {10, 80, 400, groupHeight}}, {1106, {20, 100, 0, 0}},
                                 {1014, {430, 90, 150, 30}},         {1015, {430, 130, 150, 30}},
                                 {1016, {430, 170, 150, 30}},        {1017, {430, 210, 150, 30}},
                                 {1004, {430, 255, 150, 22}},        {1024, {430, 285, 150, 22}}};
    places.insert(places.end(), more.begin(), more.end());
    return places;
}

std::vector<Place> MultipleLogoPlaces() {
    // The numbers do not keep one step from slot to slot: slot 0 has 1228, 1229 and 1230, slot 1
    // has 1233, 1231 and 1232. They are therefore listed and read by the same index.
    const int labels[] = {1228, 1233, 1236, 1239, 1242, 1245};
    const int paths[] = {1229, 1231, 1234, 1237, 1240, 1243};
    const int buttons[] = {1230, 1232, 1235, 1238, 1241, 1244};
    std::vector<Place> places;
    for (int slot = 0; slot < 6; ++slot) {
        // Rows are 35 apart and 24 high: slot 0 starts at 15, slot 5 starts at 190 and ends at
        // 214, above control 1246 at 235.
        const int top = 15 + 35 * slot;
        places.push_back({labels[slot], {10, top, 110, 24}});
        places.push_back({paths[slot], {125, top, 330, 24}});
        places.push_back({buttons[slot], {465, top, 40, 24}});
    }
    places.push_back({1246, {200, 235, 120, 32}});
    return places;
}

const LayoutCase kWindows[] = {
    {"Logo",
     Make<CLogoDialog>(),
     {600, 500},
     StoredImagePlaces(300, {{1007, {430, 315, 150, 22}},
                             {1025, {10, 390, 20, 22}},
                             {1019, {35, 390, 375, 22}},
                             {1107, {10, 460, 580, 24}}})},
    {"NvGraphics",
     Make<CDlgNvlogo2>(),
     {600, 470},
     StoredImagePlaces(330, {{1107, {10, 430, 580, 24}}})},
    {"MultipleLogos", Make<CDlgMultFlashDown>(), {520, 300}, MultipleLogoPlaces()},
    {"Raster",
     Make<CDlg1d76>(),
     {640, 460},
     {{1259, {10, 10, 110, 30}},
      {1261, {130, 10, 110, 30}},
      {1262, {260, 14, 70, 22}},
      {1263, {335, 12, 160, 26}},
      {1264, {10, 45, 620, 22}},
      {1260, {10, 72, 620, 24}},
      {1106, {20, 120, 600, 320}}}},
};

class PictureLayoutTest : public PictureWindowTest,
                          public ::testing::WithParamInterface<LayoutCase> {
  protected:
    std::unique_ptr<QWidget> Show() {
        std::unique_ptr<QWidget> window = GetParam().make();
        // Qt settles a layout when the window is shown, partly through posted events, so these are
        // processed before a caller measures anything.
        window->show();
        QApplication::processEvents();
        return window;
    }
};

TEST_P(PictureLayoutTest, AtTheUsualFontEveryControlKeepsItsPlace) {
    const std::unique_ptr<QWidget> window = Show();
    EXPECT_EQ(window->size(), GetParam().size);
    for (const Place &place : GetParam().places) {
        QWidget *control = Find(window.get(), place.id);
        ASSERT_NE(control, nullptr) << place.id;
        // A control's own position is relative to its direct parent; mapTo turns it into window
        // coordinates, the ones the table uses, even when the control is nested.
        const QRect rect(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        if (place.rect.isEmpty()) {
            EXPECT_EQ(rect.topLeft(), place.rect.topLeft()) << place.id;
        } else {
            EXPECT_EQ(rect, place.rect) << place.id;
        }
    }
    ExpectEveryTextFits(window.get());
    ExpectNoControlsOverlap(window.get());
}

TEST_P(PictureLayoutTest, AtALargerFontNothingIsCutAndTheWindowGrows) {
    const QFont usual = QApplication::font();
    QFont large = usual;
    large.setPointSize(14);
    // The font is set for the whole application, so it must be in place before the window is built
    // and put back for later tests. The inner block destroys the window first, and the EXPECT
    // below does not leave the function, so a failed size check still reaches the restoring line.
    QApplication::setFont(large);
    {
        const std::unique_ptr<QWidget> window = Show();
        ExpectEveryTextFits(window.get());
        ExpectNoControlsOverlap(window.get());
        // Areas are compared, so growth in one direction is enough: Raster must exceed 640 x 460 =
        // 294400.
        EXPECT_GT(window->width() * window->height(),
                  GetParam().size.width() * GetParam().size.height());
    }
    QApplication::setFont(usual);
}

// The name becomes the last part of the test's full name, so each one in the table must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EachWindow, PictureLayoutTest, ::testing::ValuesIn(kWindows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
