/*
 * Paints a push button entirely by itself and tracks the mouse for its hover look. The first mouse
 * move starts a short timer, whose notice sets hovering_ and asks for a repaint; leaving the
 * button clears both flags. Each paint runs DrawItem, which refreshes focused_ and highlighted_
 * before FillGradient and DrawFrame read them, then draws the caption on top. Resizing rebuilds
 * the mask that cuts the corners.
 */
#include "controls/CXPButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace {
const QColor kBorderColor(7, 111, 208);
const QColor kHoverColor(41, 56, 206);
const QColor kFocusLeftColor(153, 198, 252);
const QColor kFocusRightColor(162, 189, 252);
const QColor kFocusEdgeColor(162, 201, 255);
// Light and dark halves of the greyed (embossed) text of a disabled button.
const QColor kDisabledLight(255, 255, 255);
const QColor kDisabledShadow(160, 160, 160);
// The system's edge width and height between the border and the face.
constexpr int kEdge = 2;
constexpr int kLastBrush = 63;
constexpr int kHoverDelayMs = 1;
// Room between the face's edge and its text.
constexpr int kTextPaddingX = 4;
constexpr int kTextPaddingY = 2;

QPen FramePen(const QColor &color, int width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Dotted rectangle drawn by inverting every other pixel of the outline.
void DrawFocusRectangle(QPainter &painter, int left, int top, int right, int bottom) {
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    auto dot = [&painter](int x, int y) { painter.fillRect(x, y, 1, 1, Qt::white); };
    for (int x = left; x < right; x += 2) {
        dot(x, top);
        dot(x, bottom - 1);
    }
    // The sides start two rows down and stop before the bottom row, so no corner dot is inverted a
    // second time.
    for (int y = top + 2; y < bottom - 1; y += 2) {
        dot(left, y);
        dot(right - 1, y);
    }
    painter.restore();
}
}  // namespace

CXPButton::CXPButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {
    // Without tracking, move events arrive only while a mouse button is held and the hover look
    // would not start.
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so DrawItem has to cover the visible area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hoverTimer_.setSingleShot(true);
    hoverTimer_.setInterval(kHoverDelayMs);
    connect(&hoverTimer_, &QTimer::timeout, this, &CXPButton::OnHoverNotice);
}

QSize CXPButton::sizeHint() const {
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    // Edge and padding add 12 pixels to the width and 8 to the height: a 40 × 16 text asks for 52
    // × 24.
    return text + QSize(2 * (kEdge + kTextPaddingX), 2 * (kEdge + kTextPaddingY));
}

QSize CXPButton::minimumSizeHint() const {
    return sizeHint();
}

// Red and green share x, and blue is y. Brush 0 is white in every state; brush 63 gives (234, 234,
// 243) at rest and (240, 240, 234) when hovering and highlighted.
QColor CXPButton::GradientColor(int number, bool hovering, bool highlighted) {
    int x = 0;
    int y = 0;
    if (!hovering) {
        x = 255 - number / 3;
        y = highlighted ? 255 - number / 4 : 255 - number / 5;
    } else {
        x = 255 - number / 4;
        y = highlighted ? 255 - number / 3 : 255 - number / 5;
    }
    return QColor(x, x, y);
}

int CXPButton::GradientNumber(int row, int innerHeight) {
    // Guards the division when the button is no taller than its two edges.
    if (innerHeight <= 0) {
        return kLastBrush;
    }
    return std::min(kLastBrush, row * kLastBrush / innerHeight);
}

void CXPButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    DrawItem(painter);
}

void CXPButton::DrawItem(QPainter &painter) {
    painter.save();
    const QString caption = text().left(259);
    const int width = this->width();
    const int height = this->height();

    // The border, its inside filled with the drawing context's default white brush.
    painter.setPen(QPen(kBorderColor, 1));
    painter.setBrush(Qt::white);
    // The half-pixel offset puts the one-pixel pen on pixel centres, so the border fills the
    // outermost rows and columns.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 2.5, 2.5);

    // Stored as members because the two virtual drawing methods read them instead of taking them
    // as parameters; they must be set before those calls.
    focused_ = hasFocus();
    highlighted_ = focused_ || isDown() || isDefault();

    const QRect inner(kEdge, kEdge, width - 2 * kEdge, height - 2 * kEdge);
    FillGradient(painter, inner);
    if (hovering_ || focused_) {
        DrawFrame(painter, inner);
    }

    painter.setFont(font());
    // Measured with the same mnemonic flag as the drawing, so an ampersand marking the shortcut
    // does not shift the centring.
    const QSize textSize = painter.fontMetrics().size(Qt::TextShowMnemonic, caption);
    // Middle between the left edge and the exclusive right edge: a 100 pixel wide button has inner
    // left 2 and width 96, which gives 50.
    const int centerX = (inner.left() + inner.left() + inner.width()) / 2;
    const int centerY = (inner.top() + inner.top() + inner.height()) / 2;
    int left = centerX - textSize.width() / 2;
    int top = centerY - textSize.height() / 2;
    if (isDown()) {
        ++left;
        ++top;
    }
    const QRect textRect(left, top, textSize.width(), textSize.height());
    if (isEnabled()) {
        painter.setPen(Qt::black);
        painter.drawText(textRect, Qt::TextShowMnemonic, caption);
    } else {
        // The light copy goes one pixel right and down first; the shadow copy must follow, so that
        // it lies on top.
        painter.setPen(kDisabledLight);
        painter.drawText(textRect.translated(1, 1), Qt::TextShowMnemonic, caption);
        painter.setPen(kDisabledShadow);
        painter.drawText(textRect, Qt::TextShowMnemonic, caption);
    }
    painter.restore();
}

void CXPButton::FillGradient(QPainter &painter, const QRect &inner) {
    const int w = inner.width();
    const int h = inner.height();
    for (int y = inner.top(); y <= h + 2; ++y) {
        // The row counts from the button's top, not from the inner rectangle's. With an inner
        // height of 20 the first row, 2, takes brush 6, and row 20 already reaches 63.
        const QColor color = GradientColor(GradientNumber(y, h), hovering_, highlighted_);
        painter.fillRect(QRect(inner.left(), y, w + 2 - inner.left(), 1), color);
    }
}

void CXPButton::DrawFrame(QPainter &painter, const QRect &inner) {
    // Hover wins over focus: a focused button under the mouse gets the hover colour and no dotted
    // rectangle.
    const bool focusLook = focused_ && !hovering_;
    const QColor left = focusLook ? kFocusLeftColor : kHoverColor;
    const QColor right = focusLook ? kFocusRightColor : kHoverColor;
    const QColor edge = focusLook ? kFocusEdgeColor : kHoverColor;
    const int l = inner.left();
    const int t = inner.top();
    // Computed from the width because QRect::right() is one less than left plus width; r and b are
    // exclusive.
    const int r = inner.left() + inner.width();
    const int b = inner.top() + inner.height();

    painter.save();
    painter.setPen(FramePen(left, 3));
    painter.drawLine(l, b - 1, l, t + 1);
    painter.setPen(FramePen(right, 3));
    painter.drawLine(r - 1, b - 1, r - 1, t);
    painter.setPen(FramePen(edge, 2));
    painter.drawLine(l - 1, t, r - 1, t);
    painter.drawLine(l, b, r - 1, b);
    painter.restore();

    if (focusLook) {
        // Drawn last, since it inverts the pixels already there.
        DrawFocusRectangle(painter, l, t, r, b);
    }
}

void CXPButton::mouseMoveEvent(QMouseEvent *event) {
    // Only the first move after entering starts the timer; later moves would otherwise keep
    // restarting it.
    if (!tracking_) {
        tracking_ = true;
        hoverTimer_.start();
    }
    QPushButton::mouseMoveEvent(event);
}

void CXPButton::OnHoverNotice() {
    // A notice that comes after the mouse has left must not switch the hover look on.
    if (!tracking_) {
        return;
    }
    hovering_ = true;
    update();
}

void CXPButton::leaveEvent(QEvent *event) {
    hovering_ = false;
    tracking_ = false;
    hoverTimer_.stop();
    update();
    QPushButton::leaveEvent(event);
}

void CXPButton::resizeEvent(QResizeEvent *event) {
    QPushButton::resizeEvent(event);
    // The mask is in fixed pixels, so after growing the button would stay clipped to its old size
    // without this.
    ClipToRoundedShape();
}

// The window is clipped to a rounded rectangle with a 5 × 5 corner ellipse: the three
// pixels of each corner outside the ellipse are cut away.
void CXPButton::ClipToRoundedShape() {
    const int w = width();
    const int h = height();
    QRegion shape(0, 0, w, h);
    if (w > 4 && h > 4) {
        // Each offset is mirrored into all four corners. At width 100 the top right loses (99, 0),
        // (98, 0) and (99, 1). Buttons of 4 pixels or less either way stay rectangular.
        for (const QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1)}) {
            shape -= QRegion(corner.x(), corner.y(), 1, 1);
            shape -= QRegion(w - 1 - corner.x(), corner.y(), 1, 1);
            shape -= QRegion(corner.x(), h - 1 - corner.y(), 1, 1);
            shape -= QRegion(w - 1 - corner.x(), h - 1 - corner.y(), 1, 1);
        }
    }
    setMask(shape);
}
