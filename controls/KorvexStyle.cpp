/*
 * Takes over two drawing paths of the Fusion style and passes the rest to the base style. The
 * constructor compares the base style's name once, and fusion_ then decides in both overrides
 * whether the pictures held here are used. The frame picture is read at construction, while the
 * icon holds an engine that waits for its first use. A frame goes from drawPrimitive to
 * DrawGroupBoxFrame, which works out its area and paints it band by band.
 */
#include "controls/KorvexStyle.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QStyleOption>
#include <qdrawutil.h>

namespace {
const QString kFusionPictures = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
// Fusion's sizes of the menu bar's overflow button.
constexpr int kExtensionSizes[] = {8, 16, 32};
// Fusion's space above a group box's frame, and the frame picture's fixed border.
constexpr int kGroupBoxTopMargin = 3;
constexpr QMargins kGroupBoxBorder(6, 6, 6, 6);
// Fewer lines than the raster engine hands to its thread pool in one fill.
constexpr int kBandLines = 64;

// The format is named and detection is off, so the reader goes by the name alone. A failed read
// gives a null pixmap.
QPixmap ReadQtPng(const QString &name) {
    QImageReader reader(kFusionPictures + name, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// Fusion's overflow button picture of a menu bar, read when first drawn or measured: a
// menu bar asks for it as it is made, and shows it only when its titles do not fit.
class ExtensionIconEngine : public QIconEngine {
  public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    // Answered without reading any picture: icon_ is still empty before the first use, and asking
    // it would make the icon look null.
    bool isNull() override { return false; }
    // The copy takes icon_ along, so pictures already read are not read again.
    QIconEngine *clone() const override { return new ExtensionIconEngine(*this); }

  private:
    const QIcon &Icon() {
        if (icon_.isNull()) {
            for (const int size : kExtensionSizes) {
                icon_.addPixmap(ReadQtPng(QStringLiteral("toolbar-ext-h-%1.png").arg(size)));
            }
        }
        return icon_;
    }

    QIcon icon_;
};
}  // namespace

KorvexStyle::KorvexStyle()
    : fusion_(baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
    if (!fusion_) {
        return;
    }
    extensionIcon_ = QIcon(new ExtensionIconEngine);
    groupBoxFrame_ = ReadQtPng(QStringLiteral("fusion_groupbox.png"));
}

QIcon KorvexStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                const QWidget *widget) const {
    // Without an option the application's direction decides; right-to-left layouts get the base
    // style's icon.
    const bool rightToLeft =
        option != nullptr ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    if (!fusion_ || standardIcon != SP_ToolBarHorizontalExtensionButton || rightToLeft) {
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
    return extensionIcon_;
}

void KorvexStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                QPainter *painter, const QWidget *widget) const {
    if (fusion_ && element == PE_FrameGroupBox) {
        DrawGroupBoxFrame(option, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KorvexStyle::DrawGroupBoxFrame(const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const {
    const auto *box = qobject_cast<const QGroupBox *>(widget);
    // The frame starts below the title or check box: with an indicator of 14 and a font height of
    // 17 the margin is 17 + 3 = 20. A group box with neither gets 3.
    const int topMargin =
        box != nullptr && !box->isCheckable() && box->title().isEmpty()
            ? kGroupBoxTopMargin
            : qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height()) +
                  kGroupBoxTopMargin;
    const QRect area = option->rect.adjusted(0, topMargin, 0, 0);
    for (int top = area.top(); top <= area.bottom(); top += kBandLines) {
        painter->save();
        painter->setClipRect(QRect(area.left(), top, area.width(), kBandLines), Qt::IntersectClip);
        // Each band draws the whole frame into the same area and differs in its clip alone, so the
        // stretched edges meet exactly where bands join.
        qDrawBorderPixmap(painter, area, kGroupBoxBorder, groupBoxFrame_);
        painter->restore();
    }
}
