#include "controls/KorvexDialog.h"

#include <QPalette>

namespace {
// One brush for every window of the run.
const QBrush &clientBrush() {
    static const QBrush brush(KorvexDialog::clientColor());
    return brush;
}
}  // namespace

KorvexDialog::KorvexDialog(QWidget *parent) : QDialog(parent) {
    QPalette look = palette();
    look.setBrush(QPalette::Window, clientBrush());
    look.setColor(QPalette::Base, Qt::white);
    setPalette(look);
    setAutoFillBackground(true);
}

QColor KorvexDialog::clientColor() {
    return QColor(239, 247, 255);
}
