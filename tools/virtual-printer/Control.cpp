/*
 * Parses one line of the control interface and applies it to the printer state. The line is split
 * into words, and the first word together with the word count picks the branch, which either
 * changes the PrinterState, reads it into a reply, or asks for shutdown. Arguments are checked in
 * full before anything is written, so an error reply means the state is as it was. The outcome
 * carries the reply and flags back to the caller, which has to act on them.
 */
#include "tools/virtual-printer/Control.h"

#include <charconv>
#include <vector>

#include "tools/virtual-printer/Bytes.h"
#include "tools/virtual-printer/StateJson.h"
#include "tools/virtual-printer/Status.h"

namespace vprinter {

namespace {

// The words are views into line, so they live only as long as its text. Runs of blanks count as
// one separator, and a line of blanks gives no words: " set  offline on" gives three.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t pos = 0;
    while (pos < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r\n", pos);
        if (start == std::string_view::npos) {
            break;
        }
        const size_t end = line.find_first_of(" \t\r\n", start);
        // For the last word end may be npos; the length is then far too large and substr cuts it
        // to what is left.
        words.push_back(line.substr(start, end - start));
        pos = end == std::string_view::npos ? line.size() : end;
    }
    return words;
}

// One byte as two hexadecimal digits.
bool ParseHexByte(std::string_view word, uint8_t &byte) {
    // Exactly two digits are needed, so 5 has to be written as 05.
    if (word.size() != 2) {
        return false;
    }
    // from_chars stops at the first character that is not a digit and still reports success: "1g"
    // would pass as 1 without the check of end.
    const auto [end, error] = std::from_chars(word.data(), word.data() + 2, byte, 16);
    return error == std::errc() && end == word.data() + 2;
}

ControlOutcome SetStatusBytes(PrinterState &state, const std::vector<std::string_view> &words) {
    ControlOutcome outcome;
    if (words.size() == 2 && words[1] == "off") {
        state.statusBytesOverride.clear();
        outcome.stateChanged = true;
        outcome.reply = "ok status-bytes off";
        return outcome;
    }
    // The command word itself is in words, hence the minus one; a bare "status-bytes" gives 0 and
    // is refused.
    const size_t count = words.size() - 1;
    if (count < 1 || count > kStatusBytesLimit) {
        outcome.reply = "error: status-bytes takes 1 to 20 hexadecimal bytes, or off";
        return outcome;
    }
    // The bytes are gathered apart from the state, so a bad word at the end of the list leaves the
    // earlier override in force.
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        if (!ParseHexByte(words[i + 1], bytes[i])) {
            outcome.reply = "error: status-bytes: " + std::string(words[i + 1].substr(0, 8)) +
                            " is not a hexadecimal byte";
            return outcome;
        }
    }
    state.statusBytesOverride = std::move(bytes);
    outcome.stateChanged = true;
    outcome.reply = "ok status-bytes " + HexBytes(state.statusBytesOverride);
    return outcome;
}

ControlOutcome SetStatusDelay(PrinterState &state, std::string_view text) {
    ControlOutcome outcome;
    int milliseconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
    // An overflowing number is reported in error, while "10ms" parses as 10 and is caught only
    // because end stops short of the text's end.
    if (error != std::errc() || end != text.data() + text.size() || milliseconds < 0 ||
        milliseconds > kStatusDelayLimit) {
        outcome.reply = "error: status-delay takes 0 to 60000 milliseconds";
        return outcome;
    }
    state.statusDelayMilliseconds = milliseconds;
    outcome.stateChanged = true;
    outcome.reply = "ok status-delay " + std::to_string(milliseconds);
    return outcome;
}

}  // namespace

// The pointer leads into state itself, so writing through it changes the printer, and it must not
// outlive state. Names match exactly, case included.
bool *ConditionFlag(PrinterState &state, std::string_view name) {
    StatusConditions &s = state.status;
    if (name == "paper-out")
        return &s.paperOut;
    if (name == "near-end")
        return &s.paperNearEnd;
    if (name == "cover-open")
        return &s.coverOpen;
    if (name == "drawer-open")
        return &s.drawerOpen;
    if (name == "offline")
        return &s.offline;
    if (name == "feed-button")
        return &s.feedButton;
    if (name == "recoverable-error")
        return &s.recoverableError;
    if (name == "unrecoverable-error")
        return &s.unrecoverableError;
    if (name == "cutter-error")
        return &s.cutterError;
    // This flag sits in PrinterState directly, not among the status conditions.
    if (name == "silent-status")
        return &state.silentStatusPort;
    return nullptr;
}

ControlOutcome ApplyControl(PrinterState &state, std::string_view line) {
    ControlOutcome outcome;
    const auto words = Words(line);
    if (words.empty()) {
        outcome.reply = "error: empty line";
        return outcome;
    }
    // A known command with the wrong number of words matches no branch and ends at the unknown
    // command reply, as "set offline" does.
    if (words[0] == "set" && words.size() == 3) {
        bool *flag = ConditionFlag(state, words[1]);
        if (flag == nullptr) {
            outcome.reply = "error: unknown condition " + std::string(words[1]);
            return outcome;
        }
        // The value is checked before the write because the assignment below would take any word
        // other than "on" as off.
        if (words[2] != "on" && words[2] != "off") {
            outcome.reply = "error: say on or off";
            return outcome;
        }
        *flag = words[2] == "on";
        outcome.stateChanged = true;
        outcome.reply = "ok " + std::string(words[1]) + " " + std::string(words[2]);
        return outcome;
    }
    if (words[0] == "status" && words.size() == 1) {
        outcome.reply = "status " + HexBytes(StatusReply(state));
        return outcome;
    }
    // No word count is tested here since the list varies in length; SetStatusBytes checks it.
    if (words[0] == "status-bytes") {
        return SetStatusBytes(state, words);
    }
    if (words[0] == "status-delay" && words.size() == 2) {
        return SetStatusDelay(state, words[1]);
    }
    if (words[0] == "state" && words.size() == 1) {
        outcome.reply = StateToJson(state);
        return outcome;
    }
    if (words[0] == "quit" && words.size() == 1) {
        // Nothing is stopped here; the flag only tells the caller to quit.
        outcome.quit = true;
        outcome.reply = "ok quit";
        return outcome;
    }
    outcome.reply = "error: unknown command " + std::string(line.substr(0, 80));
    return outcome;
}

}  // namespace vprinter
