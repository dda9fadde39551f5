#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/CommandRun.h"
#include "config/core/BlackMarkMode.h"

// The black mark window's edits, direction, mode and the main window's model as typed;
// an empty one is not given.
struct BlackMarkOptions {
    std::string cutOffset;
    std::string maxLength;
    std::string printStart;
    std::string widthLimit;
    std::string direction;
    std::string mode;
    std::string model;
};

// What the window holds when a command reads its edits: the values given, each checked
// with the window's rule and prompt, and for the others what the window opens with
// (Printer.ini, direction feed, mode standard, the program's model).
struct BlackMarkEdits {
    int32_t cutOffset = 0;
    int32_t maxLength = 0;
    int32_t printStart = 0;
    int32_t widthLimit = 0;
    MarkDirection direction = MarkDirection::Feed;
    BlackMarkMode mode = BlackMarkMode::Standard;
    int model = 0;
};

// --cut, --print-start and --direction (the test prints use these).
void AddBlackMarkOffsets(CLI::App *command, BlackMarkOptions &options);
// The others: --length, --width, --mode, --model.
void AddBlackMarkLimits(CLI::App *command, BlackMarkOptions &options);
std::optional<BlackMarkEdits> ReadBlackMarkEdits(const BlackMarkOptions &options, CommandRun &run);
