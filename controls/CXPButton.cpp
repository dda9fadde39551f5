#include "controls/CXPButton.h"

CXPButton::CXPButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {}
