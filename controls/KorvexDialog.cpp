#include "controls/KorvexDialog.h"

#include <QPalette>

namespace {
// One brush for every window of the run.
const QBrush &clientBrush() {
    static const QBrush brush(KorvexDialog::clientColor());
    return brush;
}

// The platform's text colours of a dialog: window text black, greyed text as the
// system greys it, on the light blue area and on the white boxes alike.
const QColor kText(Qt::black);
const QColor kGreyedText(109, 109, 109);
const QColor kLink(0, 0, 204);
const QColor kVisitedLink(85, 26, 139);

// Over the desktop's palette: the backgrounds of the look and the texts that go on them.
void ApplyLook(QPalette &palette) {
    palette.setBrush(QPalette::Window, clientBrush());
    palette.setColor(QPalette::Base, Qt::white);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, kText);
        palette.setColor(group, QPalette::Text, kText);
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kGreyedText);
    palette.setColor(QPalette::Disabled, QPalette::Text, kGreyedText);
    palette.setColor(QPalette::PlaceholderText, kGreyedText);
    palette.setColor(QPalette::Link, kLink);
    palette.setColor(QPalette::LinkVisited, kVisitedLink);
}
}  // namespace

KorvexDialog::KorvexDialog(QWidget *parent) : QDialog(parent) {
    QPalette look = palette();
    ApplyLook(look);
    setPalette(look);
    setAutoFillBackground(true);
}

QColor KorvexDialog::clientColor() {
    return QColor(239, 247, 255);
}
