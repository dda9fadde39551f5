/*
 * Turns a SendProgress into one line of status text: the language and the stage choose a pattern,
 * and its placeholders are filled with numbers widened to UTF-16.
 */
#include "link/SendProgressText.h"

#include "link/Settings.h"
#include "link/StatusText.h"

#include <cstdio>
#include <initializer_list>

namespace {

// Each char becomes one UTF-16 unit, which is right for ASCII only; the digits and %g output
// passed here are that.
std::u16string Ascii(const std::string &text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string Number(int64_t value) {
    return Ascii(std::to_string(value));
}

// 5, 2.5, 0.25: at most six significant digits, no trailing zeros.
std::u16string Seconds(Timeout timeout) {
    char text[32];
    // 2 seconds and 500000 microseconds give 2 + 0.5, shown as 2.5.
    std::snprintf(text, sizeof text, "%g", timeout.seconds + timeout.microseconds / 1e6);
    return Ascii(text);
}

// The pattern with %1, %2 ... replaced by the values in order.
std::u16string FillIn(std::u16string pattern, std::initializer_list<std::u16string> values) {
    // The marker is a single character, so a pattern can take nine values at most, %1 to %9. Each
    // placeholder is replaced at its first occurrence only, and a value whose placeholder is
    // missing is dropped.
    char16_t marker = u'1';
    for (const std::u16string &value : values) {
        const std::u16string place = {u'%', marker++};
        if (const size_t at = pattern.find(place); at != std::u16string::npos) {
            pattern.replace(at, place.size(), value);
        }
    }
    return pattern;
}

}  // namespace

std::u16string SendProgressText(const SendProgress *progress) {
    if (progress == nullptr) {
        return Pick(u"请稍候…", u"Please wait…");
    }
    if (progress->stage == SendProgress::Stage::Connecting) {
        return FillIn(
            Pick(u"正在连接 %1:%2,第 %3 次,共 %4 次(超时 %5 秒)",
                 u"Connecting to %1:%2, attempt %3 of %4 (time-out %5 s)"),
            {FormatDottedAddress(progress->ip), Number(progress->port), Number(progress->attempt),
             Number(progress->attempts), Seconds(progress->timeout)});
    }
    return FillIn(Pick(u"已发送 %1 / %2 字节", u"Sent %1 of %2 bytes"),
                  {Number(progress->sent), Number(progress->total)});
}
