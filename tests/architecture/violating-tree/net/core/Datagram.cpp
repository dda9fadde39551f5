#include "controls/MessageBox.h"
#include <QString>
