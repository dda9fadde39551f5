#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/CommandRun.h"

// Values typed on the command line, checked against the lists and ranges of the windows.
// The Choose functions refuse through the run when a value is not accepted, and then give
// nothing.

std::u16string Utf16(std::string_view utf8);
std::u16string Number(int64_t value);

// The position of the line that reads as the text, without regard to letter case.
std::optional<int> FindLine(std::u16string_view text, std::span<const std::u16string_view> lines);
std::optional<int> ChooseLine(std::string_view typed, std::span<const std::u16string_view> lines,
                              CommandRun &run);
// The lines joined for a message: "a, b, c".
std::u16string JoinLines(std::span<const std::u16string_view> lines);
void RefuseNotInList(std::string_view typed, std::u16string_view choices, CommandRun &run);

// A whole decimal number from low to high.
std::optional<int32_t> ChooseNumber(std::string_view typed, int32_t low, int32_t high,
                                    CommandRun &run);
// A dotted IPv4 address, four decimal octets; first octet most significant.
std::optional<uint32_t> ChooseAddress(std::string_view typed, CommandRun &run);
// on/off, yes/no, 1/0.
std::optional<bool> ChooseOnOff(std::string_view typed, CommandRun &run);

// A Printer.ini write that failed is said, as the windows say it; the command goes on.
void ReportSettingsWrite(bool written, CommandRun &run);
