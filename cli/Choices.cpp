/*
 * Checks words, numbers and addresses typed on the command line and converts them to values. The
 * Choose functions share one pattern: convert the text to UTF-16, look for a match, and otherwise
 * put a message in the run and return an empty optional. FindLine does the same matching without
 * refusing, for callers that have another reading to try.
 */
#include "cli/Choices.h"

#include "cli/CliTexts.h"
#include "config/core/DialogNumbers.h"
#include "link/Conversions.h"
#include "link/Settings.h"
#include "link/SettingsTexts.h"
#include "link/StatusText.h"

#include <arpa/inet.h>

namespace {

// Folds A to Z only, whatever the locale; an accented letter has to be typed in the same case as
// in the list.
char16_t Lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

bool SameWord(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

constexpr std::u16string_view kOnWords[] = {u"on", u"yes", u"1"};
constexpr std::u16string_view kOffWords[] = {u"off", u"no", u"0"};

}  // namespace

std::u16string Utf16(std::string_view utf8) {
    return FromUtf8(utf8);
}

// The digits and the minus sign are ASCII, so each char widens to one UTF-16 unit.
std::u16string Number(int64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Only whole lines match, and the first match wins. Position 0 is a valid result, so test the
// optional itself and not the number in it.
std::optional<int> FindLine(std::u16string_view text, std::span<const std::u16string_view> lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (SameWord(text, lines[i])) {
            return int(i);
        }
    }
    return std::nullopt;
}

std::optional<int> ChooseLine(std::string_view typed, std::span<const std::u16string_view> lines,
                              CommandRun &run) {
    if (auto line = FindLine(Utf16(typed), lines)) {
        return line;
    }
    RefuseNotInList(typed, JoinLines(lines), run);
    return std::nullopt;
}

std::u16string JoinLines(std::span<const std::u16string_view> lines) {
    std::u16string joined;
    for (const std::u16string_view line : lines) {
        if (!joined.empty()) {
            joined += u", ";
        }
        joined += line;
    }
    return joined;
}

void RefuseNotInList(std::string_view typed, std::u16string_view choices, CommandRun &run) {
    run.Refuse(FillIn(Pick(kNotInListZh, kNotInListEn), {Utf16(typed), choices}));
}

std::optional<int32_t> ChooseNumber(std::string_view typed, int32_t low, int32_t high,
                                    CommandRun &run) {
    const std::u16string text = Utf16(typed);
    const auto value = ParseDialogInt(text);
    // Both ends are accepted. Text that is no number and a number out of range get the same
    // message.
    if (value && *value >= low && *value <= high) {
        return value;
    }
    run.Refuse(FillIn(Pick(kNotInRangeZh, kNotInRangeEn), {text, Number(low), Number(high)}));
    return std::nullopt;
}

std::optional<uint32_t> ChooseAddress(std::string_view typed, CommandRun &run) {
    // inet_pton takes exactly four decimal octets, no leading zeros, nothing else.
    in_addr address{};
    if (inet_pton(AF_INET, std::string(typed).c_str(), &address) == 1) {
        return ntohl(address.s_addr);
    }
    run.Refuse(FillIn(Pick(kNotAnAddressZh, kNotAnAddressEn), {Utf16(typed)}));
    return std::nullopt;
}

// An accepted "off" returns an optional that holds false, so a caller must check for a value first
// and then read it.
std::optional<bool> ChooseOnOff(std::string_view typed, CommandRun &run) {
    const std::u16string text = Utf16(typed);
    if (FindLine(text, kOnWords)) {
        return true;
    }
    if (FindLine(text, kOffWords)) {
        return false;
    }
    RefuseNotInList(typed, u"on, off", run);
    return std::nullopt;
}

// A failed write is a warning and not a refusal, so it does not stop the command.
void ReportSettingsWrite(bool written, CommandRun &run) {
    if (!written) {
        run.Warn(
            FillIn(Pick(kSettingsNotWrittenZh, kSettingsNotWrittenEn), {Utf16(SettingsPath())}));
    }
}
