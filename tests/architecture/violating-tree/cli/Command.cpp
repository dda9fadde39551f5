// The command-line program reaching into window code and Qt, and into the link's record.
#include "config/CBlackMark.h"
#include <QString>

void ChooseNetwork() {
    Link().portKind = PortKind::NET;
}
