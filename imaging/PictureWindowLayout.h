#pragma once

#include <QString>

class CXPButton;
class PicturePreviewBox;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QVBoxLayout;
class QWidget;

// The picture windows are laid out by Qt's layouts: at the desktop's usual font every
// control has the place and size given here in pixels, and a control whose text needs more
// (a larger font) grows, and the window with it. A window keeps the size its controls
// need, as a dialog of fixed size.

// Gives a control its size at the usual font, as the least it takes.
template <typename Control>
Control *AtLeast(Control *control, int width, int height) {
    control->setMinimumSize(width, height);
    return control;
}

// A group box framing a picture preview. The preview box is a child of window, not of
// the group, as it takes the size of the picture (which may be larger than the group): it
// stands on the place the group keeps for it, width × height at the usual font, inset
// 10 pixels left, right and bottom and 20 from the top (never under the group's title).
QGroupBox *AddPreviewGroup(QWidget *window, const QString &title, PicturePreviewBox *preview,
                           int width, int height);

// The upper part that the logo window and the NV graphics window lay out alike: the
// banner, group box 1154 with preview box 1106, buttons 1014 to 1017 in a column at the
// right, the size-mode radios below them and check box 1024. The window goes on in the
// three layouts: under the preview group, under the check box, and under both columns.
struct StoredImageControls {
    PicturePreviewBox *preview;
    CXPButton *choose;
    CXPButton *download;
    CXPButton *print;
    CXPButton *erase;
    // Radios 1004, 1005, 1006 and 1039 under their SizeMode values; only 1004 is shown.
    QButtonGroup *sizeModes;
    QCheckBox *cut;
    QVBoxLayout *window;
    QVBoxLayout *left;
    QVBoxLayout *right;
};

// The two windows differ only in the height of the preview group.
StoredImageControls AddStoredImageControls(QWidget *window, int previewGroupHeight);
