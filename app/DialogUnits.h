#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

// The main window's size in dialog units, as laid out, and with the full view on.
inline constexpr int kBaseWidthUnits = 342;
inline constexpr int kBaseHeightUnits = 254;
inline constexpr int kFullWidthUnits = 496;
inline constexpr int kFullHeightUnits = 272;

// Dialog units of a font, by the Windows rule: x = average character width × units ÷ 4,
// y = height × units ÷ 8.
class DialogUnits {
  public:
    explicit DialogUnits(const QFont &font) {
        const QFontMetrics metrics(font);
        const QString alphabet =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        averageWidth_ = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
        height_ = metrics.height();
    }
    int X(int units) const { return averageWidth_ * units / 4; }
    int Y(int units) const { return height_ * units / 8; }
    QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }
    QRect Rect(const QRect &units) const {
        return Rect(units.x(), units.y(), units.width(), units.height());
    }

  private:
    int averageWidth_ = 0;
    int height_ = 0;
};
