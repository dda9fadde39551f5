#include "config/CP58DipSetting.h"

#include "config/core/CP58DipSettingIds.h"
#include "config/core/DipSwitchTables.h"
#include "controls/EnterKey.h"

#include <QGridLayout>
#include <QPushButton>

CP58DipSetting::CP58DipSetting(QWidget *parent)
    : KorvexDialog(parent), switches_(this, P58DipTable()) {
    setWindowTitle(QStringLiteral("P58 DIP Settings"));
    auto *set = WithId(new QPushButton(QStringLiteral("Set")), p58dip::kSetButton);
    switches_.grid()->addWidget(set, switches_.rowAfter(), 1);
    connect(set, &QPushButton::clicked, this, [this] { switches_.storeAndSend(); });
    new EnterRunsAccept(this);
}
