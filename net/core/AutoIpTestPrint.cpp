/*
 * Picks the greeting by language and returns its encoded bytes, without a terminating zero.
 */
#include "net/core/AutoIpTestPrint.h"

#include "link/Conversions.h"

Block AutoIpTestPrintText(bool chinese) {
    const std::string text = chinese ? ToCodePage(u"欢迎使用自动IP设置\n", kCodePageGbk)
                                     : std::string("Welcome use Auto Set IP\n");
    return Block(text.begin(), text.end());
}
