#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, compiled into the window layer.
inline constexpr int kBitmapMainBanner = 210;
inline constexpr int kBitmapWindowBanner = 217;

// Icon 128.
QIcon ProgramIcon();
// Bitmap 210 (main window banner) or 217 (banner of the secondary windows); a null
// pixmap for any other number.
QPixmap ProgramBitmap(int id);
