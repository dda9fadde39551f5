/*
 * Stacks two arrow buttons without margins or gaps and turns their clicks into the stepped signal.
 * It keeps no count, so every click is reported, even when the listener is already at its limit.
 */
#include "app/UpDownControl.h"

#include <QToolButton>
#include <QVBoxLayout>

UpDownControl::UpDownControl(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    up->setObjectName(QStringLiteral("up"));
    auto *down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setObjectName(QStringLiteral("down"));
    column->addWidget(up);
    column->addWidget(down);
    connect(up, &QToolButton::clicked, this, [this] { emit stepped(-1); });
    connect(down, &QToolButton::clicked, this, [this] { emit stepped(1); });
}
