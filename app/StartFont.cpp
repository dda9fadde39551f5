/*
 * Swaps the application font and remembers the earlier one in a function-local optional. Only the
 * first swap saves it, so a repeated call cannot store the window's font as the usual one.
 */
#include "app/StartFont.h"

#include <QGuiApplication>

#include <optional>

namespace {
std::optional<QFont> &FontBeforeStart() {
    static std::optional<QFont> font;
    return font;
}
}  // namespace

void UseWindowFontUntilFirstPaint(const QFont &windowFont) {
    if (!FontBeforeStart()) {
        FontBeforeStart() = QGuiApplication::font();
    }
    QGuiApplication::setFont(windowFont);
}

QFont TakeUsualDefaultFont() {
    const QFont usual = FontBeforeStart().value_or(QGuiApplication::font());
    FontBeforeStart().reset();
    return usual;
}
