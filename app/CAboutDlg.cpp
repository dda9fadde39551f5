/*
 * Lays out the program's icon, a text and a default OK button in one row, each owned by the dialog
 * through its Qt parent; clicking OK ends the dialog through accept().
 */
#include "app/CAboutDlg.h"
#include "app/CAboutDlgIds.h"

#include "app/core/MainTexts.h"
#include "controls/KorvexDialog.h"
#include "controls/Resources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent) {
    WithId(this, kAboutDialog);
    setWindowTitle(QString::fromUtf16(kAboutCaption));
    auto *icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    auto *text = new QLabel(QString::fromUtf16(kAboutText), this);
    auto *ok = WithId(new QPushButton(QStringLiteral("OK"), this), kAboutOkButton);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    row->addWidget(ok);
    auto *column = new QVBoxLayout(this);
    column->addLayout(row);
    // Comes last, because the size hint counts only what the layouts already hold.
    setFixedSize(sizeHint());
}
