#pragma once

#include "link/CommandBytes.h"

// The text the automatic-IP window's test print sends to port 9100 of the address in its
// IP field: "欢迎使用自动IP设置\n" in the GBK code page (19 bytes) for Chinese, otherwise
// "Welcome use Auto Set IP\n" (24 bytes).
Block AutoIpTestPrintText(bool chinese);
