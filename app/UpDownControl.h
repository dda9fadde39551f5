#pragma once

#include <QWidget>

// A spin control without a value of its own (1023): the up arrow reports a step of −1 and
// the down arrow a step of +1, as an up-down control with the default range does; the
// window decides what a step means.
class UpDownControl : public QWidget {
    Q_OBJECT
  public:
    explicit UpDownControl(QWidget *parent = nullptr);

  signals:
    void stepped(int delta);
};
