#pragma once

class CXPButton;
class PicturePreviewBox;
class QButtonGroup;
class QCheckBox;
class QWidget;

// The upper part that the logo window and the NV graphics window lay out alike: the
// banner, group box 1154 with preview box 1106, buttons 1014 to 1017 in a column at the
// right, the size-mode radios below them and check box 1024.
struct StoredImageControls {
    PicturePreviewBox *preview;
    CXPButton *choose;
    CXPButton *download;
    CXPButton *print;
    CXPButton *erase;
    // Radios 1004, 1005, 1006 and 1039 under their SizeMode values; only 1004 is shown.
    QButtonGroup *sizeModes;
    QCheckBox *cut;
};

// The two windows differ only in the height of the preview group.
StoredImageControls AddStoredImageControls(QWidget *window, int previewGroupHeight);
