#pragma once

#include <QDialog>

// The look shared by the secondary windows: a light blue client area, static texts
// drawn transparently on it, edit boxes white. The texts get the dark colours that go
// with the backgrounds forced here, so that a window reads alike on a light and a dark
// desktop theme; the other colours (buttons, selections, tips) stay the desktop's.
class KorvexDialog : public QDialog {
    Q_OBJECT
  public:
    explicit KorvexDialog(QWidget *parent = nullptr);

    static QColor clientColor();
};

// Gives a control its numeric id as object name, so that tests find it by id.
template <typename Control>
Control *WithId(Control *control, int id) {
    control->setObjectName(QString::number(id));
    return control;
}
