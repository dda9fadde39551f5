/*
 * Paints a CXPButton into an image and checks chosen pixels for its normal, hovered, focused,
 * pressed and disabled states. Picture works on a window that was never shown, while the hover and
 * focus tests first call Show, which gives the focus to a second button so that the tested one
 * starts without it. The face is a gradient whose brush number follows the row and whose colour
 * also depends on the state; GradientNumber and GradientColor are checked directly as well.
 */
#include "controls/CXPButton.h"

#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Frame colours expected one pixel inside the left and right edges. Hovering uses the same colour
// on both sides, focus a different one on each.
const QColor kHover(41, 56, 206);
const QColor kFocusLeft(153, 198, 252);
const QColor kFocusRight(162, 189, 252);
constexpr int kWidth = 80;
constexpr int kHeight = 20;

// Returns the smallest rectangle around the pixels with all three channels below 100, or an empty
// one if there are none. The outer frame (7, 111, 208) does not count, as its green and blue are
// too high, so the result measures the text alone.
QRect DarkPixels(const QImage &image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            if (color.red() < 100 && color.green() < 100 && color.blue() < 100) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// A 20-pixel-high button in a window of its own.
class CXPButtonTest : public ::testing::Test {
  protected:
    CXPButtonTest() {
        window_.resize(200, 100);
        // The window is the parent and deletes both buttons, so the fixture keeps plain pointers.
        button_ = new CXPButton(QStringLiteral("OK"), &window_);
        button_->setGeometry(10, 10, kWidth, kHeight);
        other_ = new CXPButton(QStringLiteral("Other"), &window_);
        other_->setGeometry(10, 50, kWidth, kHeight);
    }
    QImage Picture() { return button_->grab().toImage(); }
    void Show() {
        window_.show();
        QApplication::setActiveWindow(&window_);
        other_->setFocus();
        // A failed ASSERT leaves only this helper, not the test that called it. The same holds for
        // Hover.
        ASSERT_TRUE(WaitUntil([&] { return other_->hasFocus(); }));
    }
    void Hover() {
        // The second point is the first one shifted by the button's place at (10, 10) in the
        // window.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(15, 15), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button_, &move);
        ASSERT_TRUE(WaitUntil([&] { return button_->hovering(); }));
    }

    QWidget window_;
    CXPButton *button_ = nullptr;
    CXPButton *other_ = nullptr;
};

TEST_F(CXPButtonTest, NormalFaceRunsFromBrushSevenToBrushSixtyThree) {
    const QImage picture = Picture();
    // Without hover or highlight, red and green are 255 − i/3 and blue is 255 − i/5 in whole
    // numbers: brush 7 gives 253, 253 and 254.
    EXPECT_EQ(picture.pixelColor(3, 2), QColor(253, 253, 254));   // brush 7
    EXPECT_EQ(picture.pixelColor(3, 9), QColor(244, 244, 248));   // brush 35
    EXPECT_EQ(picture.pixelColor(3, 15), QColor(236, 236, 244));  // brush 59
    for (int row : {16, 17, 18}) {
        EXPECT_EQ(picture.pixelColor(3, row), QColor(234, 234, 243)) << row;  // brush 63
    }
    EXPECT_EQ(picture.pixelColor(kWidth / 2, 0), QColor(7, 111, 208));
    EXPECT_EQ(picture.pixelColor(kWidth / 2, kHeight - 1), QColor(7, 111, 208));
    EXPECT_EQ(picture.pixelColor(1, kHeight / 2), QColor(Qt::white));
}

TEST_F(CXPButtonTest, BrushNumbersFollowTheRowAndTheStates) {
    // The expected numbers fit 64 * row / 16 − 1, held at 63: row 2 gives 7, row 16 gives 63, and
    // row 18 would give 71 without the limit.
    EXPECT_EQ(CXPButton::GradientNumber(2, 16), 7);
    EXPECT_EQ(CXPButton::GradientNumber(16, 16), 63);
    EXPECT_EQ(CXPButton::GradientNumber(18, 16), 63);
    // A height of 0 must still give a valid brush, the last one.
    EXPECT_EQ(CXPButton::GradientNumber(3, 0), 63);
    EXPECT_EQ(CXPButton::GradientColor(63, false, false), QColor(234, 234, 243));
    EXPECT_EQ(CXPButton::GradientColor(63, false, true), QColor(234, 234, 240));
    EXPECT_EQ(CXPButton::GradientColor(63, true, false), QColor(240, 240, 243));
    // With both states on, blue falls fastest: 255 − 63/3 = 234, against 255 − 63/4 = 240 for red
    // and green.
    EXPECT_EQ(CXPButton::GradientColor(63, true, true), QColor(240, 240, 234));
}

TEST_F(CXPButtonTest, HoverDrawsTheBlueFrameWithoutAFocusRectangle) {
    Show();
    Hover();
    const QImage picture = Picture();
    EXPECT_EQ(picture.pixelColor(1, kHeight / 2), kHover);
    EXPECT_EQ(picture.pixelColor(kWidth - 2, kHeight / 2), kHover);
    // A dotted focus rectangle would make these two neighbours differ, as the focus test expects.
    EXPECT_EQ(picture.pixelColor(20, 2), picture.pixelColor(21, 2));
    // Hovering, not highlighted, brush 59: red and green 255 − i/4, blue 255 − i/5.
    EXPECT_EQ(picture.pixelColor(5, 15), QColor(241, 241, 244));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button_, &leave);
    EXPECT_FALSE(button_->hovering());
    EXPECT_EQ(Picture().pixelColor(1, kHeight / 2), QColor(Qt::white));
}

TEST_F(CXPButtonTest, FocusDrawsTheLightBlueFrameAndTheDottedRectangleUntilHovered) {
    Show();
    button_->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return button_->hasFocus(); }));
    QImage picture = Picture();
    EXPECT_EQ(picture.pixelColor(1, kHeight / 2), kFocusLeft);
    EXPECT_EQ(picture.pixelColor(kWidth - 2, kHeight / 2), kFocusRight);
    EXPECT_NE(picture.pixelColor(20, 2), picture.pixelColor(21, 2));
    // Highlighted, brush 59: red and green 255 − i/3, blue 255 − i/4.
    EXPECT_EQ(picture.pixelColor(5, 15), QColor(236, 236, 241));

    // The button keeps the focus here, so this shows that hovering wins over it for both the frame
    // and the dots.
    Hover();
    picture = Picture();
    EXPECT_EQ(picture.pixelColor(1, kHeight / 2), kHover);
    EXPECT_EQ(picture.pixelColor(20, 2), picture.pixelColor(21, 2));
}

TEST_F(CXPButtonTest, PressedTextMovesOnePixelRightAndDown) {
    const QRect normal = DarkPixels(Picture());
    button_->setDown(true);
    const QImage pressed = Picture();
    // An empty rectangle would mean no text was found, and the comparison of positions would prove
    // nothing.
    ASSERT_FALSE(normal.isEmpty());
    EXPECT_EQ(DarkPixels(pressed), normal.translated(1, 1));
    // Row 16 is painted with brush 63, and this is its highlighted colour, not the normal blue of
    // 243.
    EXPECT_EQ(pressed.pixelColor(3, 16), QColor(234, 234, 240));
}

TEST_F(CXPButtonTest, DisabledKeepsTheGradientAndGreysTheText) {
    button_->setEnabled(false);
    const QImage picture = Picture();
    EXPECT_EQ(picture.pixelColor(3, 16), QColor(234, 234, 243));
    EXPECT_TRUE(DarkPixels(picture).isEmpty());
    bool grey = false;
    for (int x = 20; x < kWidth - 20; ++x) {
        for (int y = 4; y < 16; ++y) {
            // The gradient's red stays at 236 or more in these rows, so a value of 180 or less can
            // only come from the text.
            grey = grey || picture.pixelColor(x, y).red() <= 180;
        }
    }
    EXPECT_TRUE(grey);
}

TEST_F(CXPButtonTest, AmpersandUnderlinesTheNextLetterAndIsNotDrawn) {
    button_->setText(QStringLiteral("Print"));
    const QRect plain = DarkPixels(Picture());
    button_->setText(QStringLiteral("&Print"));
    const QRect marked = DarkPixels(Picture());
    // The underline may reach a pixel beyond the glyph; a drawn "&" would add a whole glyph.
    EXPECT_LE(std::abs(marked.left() - plain.left()), 1);
    EXPECT_LE(std::abs(marked.width() - plain.width()), 2);
    // No letter of "Print" reaches below the base line, so a lower bottom edge must be the
    // underline.
    EXPECT_GT(marked.bottom(), plain.bottom());
}

TEST_F(CXPButtonTest, ShapeIsARoundedRectangle) {
    Show();
    const QRegion shape = button_->mask();
    // The corner steps in by two pixels on the top row and one on the next: (0, 0) and (1, 0) are
    // cut off, (2, 0) and (1, 1) belong to the button.
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(1, 0)));
    EXPECT_FALSE(shape.contains(QPoint(kWidth - 1, kHeight - 1)));
    EXPECT_TRUE(shape.contains(QPoint(2, 0)));
    EXPECT_TRUE(shape.contains(QPoint(1, 1)));
    EXPECT_TRUE(shape.contains(QPoint(kWidth / 2, kHeight / 2)));
}
}  // namespace
