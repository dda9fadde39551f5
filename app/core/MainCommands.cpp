/*
 * Builds the byte blocks the window sends and holds the rules that turn its choices and texts into
 * values. The functions keep no state, so handlers can call them in a long step. The serial number
 * functions belong together: SerialNumberValue decides what is accepted, SerialNumberBlock encodes
 * it and NextSerialNumber counts it up.
 */
#include "app/core/MainCommands.h"

#include "link/Conversions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

Block CutterTestBlock() {
    return {GS, kCutCommand, kFeedAndCutMode, 0x00, LF, LF, 0x00};
}

Block CashDrawerBlock() {
    return {ESC, kDrawerCommand, kDrawerPin2, kDrawerOnTime, kDrawerOffTime, 0x00};
}

Block SelfTestBlock() {
    return {US, ESC, US, kVendorSelfTest};
}

Block AutoSendCutBlock(uint8_t cutParameter) {
    return {GS, kCutCommand, cutParameter, LF, LF};
}

Block RecordNumberBlock(int number) {
    char line[128];
    const int length = std::snprintf(line, sizeof line, "No.%d\r\n", number);
    return Block(line, line + length);
}

// Each UTF-16 unit goes out low byte first, line breaks included: "1" becomes 31 00. The record
// number line, by contrast, has one byte per character.
Block TimeStampBlock(const std::u16string &clock) {
    const std::u16string text = u"\r\n" + clock + u"\r\n";
    Block block;
    block.reserve(text.size() * 2);
    for (char16_t unit : text) {
        block.push_back(static_cast<uint8_t>(unit & 0xFF));
        block.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return block;
}

// No value means hexadecimal text that gave no bytes. Plain text always gives a block, an empty
// one for empty input.
std::optional<Block> ContentBlock(std::string_view converted, bool hex) {
    if (!hex) {
        return Block(converted.begin(), converted.end());
    }
    Block parsed = ParseHexText(converted);
    if (parsed.empty()) {
        return std::nullopt;
    }
    return parsed;
}

// Only the last kSerialNumberDigits characters must be digits, and together at least 1; whatever
// stands before them is not checked. The length test also keeps the start index below from
// wrapping around.
std::optional<int> SerialNumberValue(const std::u16string &serial) {
    if (serial.empty() || serial.size() > kSerialNumberMaxLength ||
        serial.size() < kSerialNumberDigits) {
        return std::nullopt;
    }
    int value = 0;
    for (size_t i = serial.size() - kSerialNumberDigits; i < serial.size(); ++i) {
        const char16_t digit = serial[i];
        if (digit < u'0' || digit > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (digit - u'0');
    }
    if (value < 1) {
        return std::nullopt;
    }
    return value;
}

// The length byte counts encoded bytes, not characters. The text is not checked here, so callers
// ask SerialNumberValue first.
Block SerialNumberBlock(const std::u16string &serial) {
    const std::string text = ToCodePage(serial, kAnsiCodePage);
    Block block(std::begin(kSerialNumberHeader), std::end(kSerialNumberHeader));
    block.push_back(static_cast<uint8_t>(text.size()));
    block.insert(block.end(), text.begin(), text.end());
    return block;
}

// Counts up the digits and keeps the prefix: "AB00012" becomes "AB00013". A serial that is not
// accepted comes back unchanged.
std::u16string NextSerialNumber(const std::u16string &serial) {
    const auto value = SerialNumberValue(serial);
    if (!value) {
        return serial;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", *value + 1);
    std::u16string next = serial.substr(0, serial.size() - kSerialNumberDigits);
    for (const char *digit = digits; *digit != '\0'; ++digit) {
        next.push_back(static_cast<char16_t>(*digit));
    }
    return next;
}

int ModelIndexForChoice(int choice) {
    constexpr int kMirelo = 2;
    constexpr int kQuvra = 3;
    // Choices 2 and 3 share index 2; other choices pass through.
    return choice == kQuvra ? kMirelo : choice;
}

bool FlowFlagForPosition(int position) {
    return position == 2 || position == 3;
}

uint32_t BaudRateForPosition(int position) {
    constexpr int count = static_cast<int>(std::size(kBaudRates));
    // A position outside the table, such as −1 for no selection, gets the last rate.
    if (position < 0 || position >= count) {
        return kBaudRates[count - 1];
    }
    return kBaudRates[position];
}

std::u16string FormatClockText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[128];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::u16string(text, text + length);
}

// The copy beside the program wins over the installed one. If neither is an executable regular
// file, the first path is returned anyway, so the caller always has a path to try.
std::string UpdaterProgramPath(const std::string &executableFolder) {
    std::string besideProgram = executableFolder + "/" + kUpdaterProgram;
    const std::string installed = executableFolder + "/../share/korvex/" + kUpdaterProgram;
    for (const std::string &candidate : {besideProgram, installed}) {
        struct stat info {};
        // A folder can pass the execute check too, hence the test for a regular file.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return besideProgram;
}
