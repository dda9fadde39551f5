#pragma once

#include <QString>
#include <QStringList>

#include <span>
#include <string_view>

// The lines of a list kept in a core, as the window's combo boxes take them.
inline QString LineText(std::u16string_view line) {
    return QString::fromUtf16(line.data(), qsizetype(line.size()));
}

inline QStringList ListLines(std::span<const std::u16string_view> lines) {
    QStringList items;
    for (const std::u16string_view line : lines) {
        items << LineText(line);
    }
    return items;
}
