#include "config/CDIPsetDialog.h"

#include "config/core/CDIPsetDialogIds.h"
#include "config/core/DipSwitchTables.h"
#include "controls/CXPButton.h"
#include "controls/EnterKey.h"
#include "link/StatusText.h"

#include <QGridLayout>

CDIPsetDialog::CDIPsetDialog(QWidget *parent)
    : KorvexDialog(parent), switches_(this, P76EDipTable()) {
    setWindowTitle(QStringLiteral("P76E DIP Settings"));
    auto *set = WithId(new CXPButton(QString::fromStdU16String(Pick(u"设置", u"Set"))),
                       p76edip::kSetButton);
    switches_.grid()->addWidget(set, switches_.rowAfter(), 1);
    connect(set, &QPushButton::clicked, this, [this] { switches_.storeAndSend(); });
    new EnterRunsAccept(this);
}
