#pragma once

#include <cstdio>
#include <string>

#include "cli/CommandRun.h"

// What a run reports. As text: a refusal on standard error; otherwise StatusText on
// standard output (after a failed send, the link's failure text first when the command
// replaced it with an outcome of its own), then the run's facts. As JSON: one object on
// standard output, whatever the outcome.
void Report(const CommandRun &run, const std::string &command, bool json, std::FILE *out,
            std::FILE *err);

// The text with blanks after it up to the width, for a column of a listing.
std::u16string Padded(std::u16string text, size_t width);

// A text as a JSON string, quotes included.
std::string JsonString(const std::u16string &text);
