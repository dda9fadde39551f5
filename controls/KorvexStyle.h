#pragma once

#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>

// The program's style: the desktop's own, with two of Fusion's pictures drawn as Fusion
// draws them, only sooner. Qt reads a picture file by first asking every image format
// plug-in whether it can read it, which loads each plug-in and the libraries behind it;
// Fusion reads two of its own PNGs as the main window first shows: its group box frame
// and the overflow button of a menu bar. Here they are read by Qt's PNG reader alone,
// once. And Qt's raster engine spreads a fill taller than about a hundred lines over its
// thread pool, starting the pool's threads at the first such fill: the frame of a tall
// group box is drawn in bands of fewer lines, the same pixels without them. Under any
// other style everything is the style's own.
class KorvexStyle : public QProxyStyle {
  public:
    KorvexStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                       const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;

  private:
    void DrawGroupBoxFrame(const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const;

    bool fusion_;
    // Under Fusion only: the frame read when the style is made, the icon when first drawn.
    QIcon extensionIcon_;
    QPixmap groupBoxFrame_;
};
