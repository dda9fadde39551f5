// The command-line program reaching into window code and Qt.
#include "config/CBlackMark.h"
#include <QString>
