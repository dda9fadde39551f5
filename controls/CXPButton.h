#pragma once

#include <QPushButton>

// The program's owner-drawn push button: gradient face, rounded corners, hover and
// focus frames.
class CXPButton : public QPushButton {
    Q_OBJECT
public:
    explicit CXPButton(const QString &text, QWidget *parent = nullptr);
};
