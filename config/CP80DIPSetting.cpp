#include "config/CP80DIPSetting.h"

#include "config/core/CP80DIPSettingIds.h"
#include "config/core/DipSwitchTables.h"
#include "controls/EnterKey.h"
#include "controls/Resources.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CP80DIPSetting::CP80DIPSetting(QWidget *parent)
    : KorvexDialog(parent), switches_(this, P80DipTable()) {
    setWindowTitle(QStringLiteral("Quvra Printer Tools"));
    setWindowIcon(ProgramIcon());
    QGridLayout *grid = switches_.grid();
    int row = switches_.rowAfter();
    auto *set = WithId(new QPushButton(QStringLiteral("Definir")), p80dip::kSetButton);
    grid->addWidget(set, row++, 1);

    auto *banner = new QLabel;
    banner->setPixmap(ProgramBitmap(kBitmapWindowBanner));
    grid->addWidget(banner, row++, 0, 1, 2);
    connect(set, &QPushButton::clicked, this, [this] { switches_.storeAndSend(); });
    new EnterRunsAccept(this);
}
