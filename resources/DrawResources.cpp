// Draws the program's pictures: the application icon (icon 128), the banners of the
// main window (bitmap 210) and of the secondary windows (bitmap 217), and the lamps of
// the network status monitor. Only shapes are drawn, never text from a font, so the same
// Qt gives the same files on every machine. The icon is written as a PNG file to install
// and, like the banners, as its pixels to compile in.
//
//   korvex_draw_resources <images folder> <lamp folder>

#include "controls/PicturePixels.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
const QColor kDeepBlue(7, 62, 138);
const QColor kBrandBlue(7, 111, 208);
const QColor kPaleBlue(239, 247, 255);
const QColor kPaper(252, 252, 246);

// Block letters on a 4 × 6 grid, as strokes between grid points.
struct Stroke {
    // x runs from 0 to 4 and y from 0 to 6, with y growing downwards as in the painter's
    // coordinates.
    int x1, y1, x2, y2;
};
// Just the letters of the word drawn on the banners exist; another character gives no strokes and
// so leaves a gap one letter wide. The static vectors keep the returned reference valid.
const std::vector<Stroke> &Letter(char letter) {
    static const std::vector<Stroke> k = {{0, 0, 0, 6}, {4, 0, 0, 3}, {1, 2, 4, 6}};
    static const std::vector<Stroke> o = {{0, 0, 4, 0}, {4, 0, 4, 6}, {4, 6, 0, 6}, {0, 6, 0, 0}};
    static const std::vector<Stroke> r = {
        {0, 6, 0, 0}, {0, 0, 4, 0}, {4, 0, 4, 3}, {4, 3, 0, 3}, {1, 3, 4, 6}};
    static const std::vector<Stroke> v = {{0, 0, 2, 6}, {2, 6, 4, 0}};
    static const std::vector<Stroke> e = {{4, 0, 0, 0}, {0, 0, 0, 6}, {0, 6, 4, 6}, {0, 3, 3, 3}};
    static const std::vector<Stroke> x = {{0, 0, 4, 6}, {4, 0, 0, 6}};
    static const std::vector<Stroke> none;
    switch (letter) {
        case 'K':
            return k;
        case 'O':
            return o;
        case 'R':
            return r;
        case 'V':
            return v;
        case 'E':
            return e;
        case 'X':
            return x;
        default:
            return none;
    }
}

// origin is the top left grid point of the first letter, not a text baseline. The square caps
// reach half a stroke beyond the grid points, which closes the corners where separate lines meet.
void DrawWord(QPainter &painter, const char *word, QPointF origin, double unit, double stroke,
              const QColor &color) {
    QPen pen(color, stroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    double x = origin.x();
    for (const char *letter = word; *letter != '\0'; ++letter) {
        for (const Stroke &s : Letter(*letter)) {
            painter.drawLine(QPointF(x + s.x1 * unit, origin.y() + s.y1 * unit),
                             QPointF(x + s.x2 * unit, origin.y() + s.y2 * unit));
        }
        // Four units of letter and two of space, so six letters cover 5 × 6 + 4 = 34 units.
        x += 6 * unit;
    }
}

// A receipt printer seen from the front with a ticket coming out of it.
void DrawPrinter(QPainter &painter, const QRectF &box) {
    // The measures below are fractions of the box, so one drawing serves the icon and both
    // banners. The parts are painted from back to front, and the painter is left with the last pen
    // and brush.
    const double w = box.width();
    const double h = box.height();
    // The outline scales with the width but does not get thinner than 1 pixel: 1.5 for the icon's
    // 60 pixel box.
    painter.setPen(QPen(kDeepBlue, std::max(1.0, w / 40)));
    QPainterPath ticket;
    ticket.moveTo(box.left() + w * 0.30, box.top() + h * 0.42);
    ticket.lineTo(box.left() + w * 0.30, box.top() + h * 0.04);
    for (int tooth = 0; tooth < 4; ++tooth) {
        // The ticket's 40 % of the width is split into four teeth of 10 %: the tips are at 35, 45,
        // 55 and 65 % along the top of the box, the notches 4 % of the height below.
        const double step = w * 0.40 / 4;
        ticket.lineTo(box.left() + w * 0.30 + step * (tooth + 0.5), box.top());
        ticket.lineTo(box.left() + w * 0.30 + step * (tooth + 1), box.top() + h * 0.04);
    }
    // The path is left open, so no line is drawn along its lower edge; that edge lies at 42 % of
    // the height, behind the body that starts at 40 % and is painted later.
    ticket.lineTo(box.left() + w * 0.70, box.top() + h * 0.42);
    painter.setBrush(kPaper);
    painter.drawPath(ticket);
    for (int line = 0; line < 3; ++line) {
        // The printed lines lie at 12, 21 and 30 % of the height, above the body.
        const double y = box.top() + h * (0.12 + 0.09 * line);
        painter.drawLine(QPointF(box.left() + w * 0.36, y), QPointF(box.left() + w * 0.64, y));
    }
    // The gradient spans the whole box while the body fills 40 to 90 % of its height, so the body
    // shows the middle part and neither end colour in full.
    QLinearGradient body(box.topLeft(), box.bottomLeft());
    body.setColorAt(0, QColor(96, 160, 232));
    body.setColorAt(1, kDeepBlue);
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(box.left() + w * 0.08, box.top() + h * 0.40, w * 0.84, h * 0.50),
                            w * 0.08, w * 0.08);
    painter.setBrush(QColor(30, 30, 40));
    painter.drawRect(QRectF(box.left() + w * 0.24, box.top() + h * 0.44, w * 0.52, h * 0.05));
    painter.setBrush(QColor(90, 220, 120));
    painter.drawEllipse(QPointF(box.left() + w * 0.78, box.top() + h * 0.78), w * 0.04, w * 0.04);
}

QImage Icon() {
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without this fill the area around the printer would show
    // whatever was in memory.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box stays 2 pixels clear of the sides and 4 of the top and bottom, which leaves room for
    // the outline.
    DrawPrinter(painter, QRectF(2, 4, 60, 56));
    return image;
}

QImage Banner(int width, int height, bool mainWindow) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, width, 0);
    sky.setColorAt(0, mainWindow ? kDeepBlue : kBrandBlue);
    sky.setColorAt(1, kPaleBlue);
    // Covers the full picture, so no separate fill of the new image is needed.
    painter.fillRect(image.rect(), sky);
    // The printer gets a square between the margins at the left. For a height of 64 the margin is
    // 7.68 and the square 48.64 wide.
    const double margin = height * 0.12;
    DrawPrinter(painter, QRectF(margin, margin, height - 2 * margin, height - 2 * margin));
    // An eighth of the inner height: six units for the letters and one above and below. At a
    // height of 64 a unit is 6.08, and the word runs from 13.76 to 50.24, centred in the banner.
    const double unit = (height - 2 * margin) / 8;
    DrawWord(painter, "KORVEX", QPointF(height + unit, margin + unit), unit, unit * 0.9, Qt::white);
    // A row of receipt dots running out to the right.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 150));
    // The word ends 35 units right of x = height, so starting at 40 leaves a gap of 5. In the 760
    // by 64 banner the first dot is at 307.2, and they follow every 12.16 pixels up to the right
    // margin.
    for (double x = height + unit * 40; x < width - margin; x += unit * 2) {
        painter.drawEllipse(QPointF(x, height / 2.0), unit * 0.4, unit * 0.4);
    }
    return image;
}

QImage Lamp(const QColor &light) {
    QImage image(20, 20, QImage::Format_RGB32);
    // The format has no transparency, so the corners around the round lamp are this light grey in
    // the finished file.
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The centre lies up and left of the lamp's own centre at (10, 10), which makes it look lit
    // from there. Beyond the radius of 10 the gradient goes on with its last colour.
    QRadialGradient glow(QPointF(8, 7), 10);
    // lighter(170) multiplies the brightness by 1.7, so even the black lamp has a faint shine: 20
    // becomes 34.
    glow.setColorAt(0, light.lighter(170));
    glow.setColorAt(1, light);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(glow);
    painter.drawEllipse(QRectF(1.5, 1.5, 17, 17));
    return image;
}

bool Save(const QImage &image, const QString &path, const char *format) {
    if (!image.save(path, format)) {
        std::fprintf(stderr, "korvex_draw_resources: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Writes the header, then the rows from top to bottom with 4 bytes per pixel in the byte order of
// the machine that runs this. The 64 by 64 icon gives 16384 bytes after the header.
bool SavePixels(const QImage &picture, const QString &path) {
    // Both target formats have 32 bits per pixel, which the row length below relies on. The icon
    // has an alpha channel and is stored premultiplied; the banners have none.
    const QImage image = picture.convertToFormat(
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const PicturePixelsHeader header{uint32_t(image.width()), uint32_t(image.height()),
                                     uint32_t(image.format())};
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
              file.write(reinterpret_cast<const char *>(&header), sizeof header) == sizeof header;
    for (int row = 0; ok && row < image.height(); ++row) {
        const qint64 length = qint64(image.width()) * 4;
        ok = file.write(reinterpret_cast<const char *>(image.constScanLine(row)), length) == length;
    }
    // QFile buffers its writes, so a full disk may show up no earlier than at this flush.
    if (!ok || !file.flush()) {
        std::fprintf(stderr, "korvex_draw_resources: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvex_draw_resources <images folder> <lamp folder>\n");
        return 2;
    }
    const QString images = QString::fromLocal8Bit(argv[1]);
    const QString lamps = QString::fromLocal8Bit(argv[2]);
    // mkpath also succeeds for a folder that already exists, so the program can be run again over
    // its earlier output.
    if (!QDir().mkpath(images) || !QDir().mkpath(lamps)) {
        std::fprintf(stderr, "korvex_draw_resources: cannot create the output folders\n");
        return 1;
    }
    const QImage icon = Icon();
    bool ok = Save(icon, images + "/icon128.png", "PNG");
    // The call stands to the left of && ok, so that a failed file does not keep the later ones
    // from being written, and one failure still makes the exit status 1.
    ok = SavePixels(icon, images + "/icon128.pixels") && ok;
    ok = SavePixels(Banner(760, 64, true), images + "/bitmap210.pixels") && ok;
    ok = SavePixels(Banner(480, 56, false), images + "/bitmap217.pixels") && ok;
    ok = Save(Lamp(QColor(220, 30, 30)), lamps + "/Red.bmp", "BMP") && ok;
    ok = Save(Lamp(QColor(30, 190, 60)), lamps + "/Green.bmp", "BMP") && ok;
    ok = Save(Lamp(QColor(20, 20, 20)), lamps + "/Black.bmp", "BMP") && ok;
    return ok ? 0 : 1;
}
