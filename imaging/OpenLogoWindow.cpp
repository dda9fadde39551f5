/*
 * Records the open logo window in a QPointer, which becomes null when that window is destroyed.
 */
#include "imaging/OpenLogoWindow.h"

#include <QDialog>
#include <QPointer>

namespace {
QPointer<QDialog> &Recorded() {
    static QPointer<QDialog> window;
    return window;
}
}  // namespace

void SetOpenLogoWindow(QDialog *window) {
    Recorded() = window;
}
QDialog *OpenLogoWindow() {
    return Recorded().data();
}
