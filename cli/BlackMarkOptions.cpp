/*
 * Turns the black mark options, kept as typed, into one checked BlackMarkEdits. The two Add
 * functions bind command-line options to the strings of a caller's BlackMarkOptions, which the
 * parser fills later, so that object must outlive parsing. ReadBlackMarkEdits then reads the
 * strings: four go through ReadEdit as integers, direction and mode are looked up in word lists,
 * and the model has its own lookup. The first value refused ends the reading with nothing returned
 * and the message left in the run.
 */
#include "cli/BlackMarkOptions.h"

#include "app/core/MainCommands.h"
#include "cli/Choices.h"
#include "cli/CliTexts.h"
#include "config/core/BlackMarkCommands.h"
#include "config/core/ConfigKeys.h"
#include "config/core/ConfigTexts.h"
#include "config/core/DialogNumbers.h"
#include "link/ProgramState.h"
#include "link/StatusText.h"

namespace {

// A word's position is cast straight to MarkDirection, and in kModes to BlackMarkMode, so the
// order here must follow the values of those enums.
constexpr std::u16string_view kDirections[] = {u"feed", u"reverse"};
constexpr std::u16string_view kModes[] = {u"standard", u"p76"};

// An edit read as the window reads it: the typed number, refused with the dialog's own
// prompts when it is not an integer or outside its range; the stored value when not given.
bool ReadEdit(const std::string &typed, const IniIntKey &key, std::optional<MarkRange> range,
              int32_t &value, CommandRun &run) {
    // An empty string means not given, so an option typed as "" also takes the stored value. That
    // value is passed on without the range check.
    if (typed.empty()) {
        value = ReadKey(key);
        return true;
    }
    const auto number = ParseDialogInt(Utf16(typed));
    if (!number) {
        run.Refuse(kNotAnIntegerPrompt);
        return false;
    }
    // Without a range any integer that parses is accepted; the print start is read that way.
    if (range && !range->Holds(*number)) {
        run.Refuse(FillIn(kIntegerRangePrompt, {Number(range->low), Number(range->high)}));
        return false;
    }
    value = *number;
    return true;
}

std::optional<int> ChooseModel(const std::string &typed, CommandRun &run) {
    const std::u16string text = Utf16(typed);
    // Names are tried before numbers: "pos-76" matches a name whatever its case, while "1" matches
    // none and is then taken as a position in the same list.
    std::optional<int> model = FindLine(text, kModelNames);
    if (!model) {
        const auto number = ParseDialogInt(text);
        if (number && *number >= 0 && *number < int(std::size(kModelNames))) {
            model = *number;
        }
    }
    if (!model) {
        // This list is written by hand because JoinLines would leave out the numbers. It has to be
        // kept in step with kModelNames.
        RefuseNotInList(typed, u"0 POS-58, 1 POS-76, 2 MIRELO, 3 QUVRA QX-418+", run);
        return std::nullopt;
    }
    // The position in the list is converted here, so callers get a model index of the kind
    // ModelIndex holds, not the number typed.
    return ModelIndexForChoice(*model);
}

}  // namespace

void AddBlackMarkOffsets(CLI::App *command, BlackMarkOptions &options) {
    command->add_option("--cut", options.cutOffset,
                        "Cut position from the mark, mm, 0 to 1000 (default BLMLCUT)");
    command->add_option("--print-start", options.printStart,
                        "Print start from the tear-off position, mm (default BLMPRTCUT)");
    command->add_option("--direction", options.direction,
                        "feed (the offset is in the paper-feed direction, default) or reverse");
}

void AddBlackMarkLimits(CLI::App *command, BlackMarkOptions &options) {
    command->add_option("--length", options.maxLength,
                        "Longest ticket, mm, 50 to 500 (default BLMMAX)");
    command->add_option("--width", options.widthLimit,
                        "Upper limit of the mark's width, mm, 3 to 30 (default BLMWITCH)");
    command->add_option("--mode", options.mode,
                        "standard (the visible window, default) or p76 (the hidden 76 window)");
    command->add_option("--model", options.model,
                        "The main window's model: POS-58, POS-76, MIRELO, \"QUVRA QX-418+\" or "
                        "0 to 3 (default Printer Select of Printer.ini)");
}

std::optional<BlackMarkEdits> ReadBlackMarkEdits(const BlackMarkOptions &options, CommandRun &run) {
    BlackMarkEdits edits;
    // The || chain stops at the first refusal, so a run with several bad numbers reports just one,
    // in the order cut, length, print start, width.
    if (!ReadEdit(options.cutOffset, keys::kBlackMarkCut, kCutOffsetRange, edits.cutOffset, run) ||
        !ReadEdit(options.maxLength, keys::kBlackMarkMaxLength, kMaxLengthRange, edits.maxLength,
                  run) ||
        !ReadEdit(options.printStart, keys::kBlackMarkPrintStart, std::nullopt, edits.printStart,
                  run) ||
        !ReadEdit(options.widthLimit, keys::kBlackMarkWidth, kWidthLimitRange, edits.widthLimit,
                  run)) {
        return std::nullopt;
    }
    if (!options.direction.empty()) {
        const auto direction = ChooseLine(options.direction, kDirections, run);
        if (!direction) {
            return std::nullopt;
        }
        edits.direction = static_cast<MarkDirection>(*direction);
    }
    if (!options.mode.empty()) {
        const auto mode = ChooseLine(options.mode, kModes, run);
        if (!mode) {
            return std::nullopt;
        }
        edits.mode = static_cast<BlackMarkMode>(*mode);
    }
    // The program's current model is the default, so ModelIndex must be set before this call. A
    // given --model replaces it below.
    edits.model = ModelIndex.load();
    if (!options.model.empty()) {
        const auto model = ChooseModel(options.model, run);
        if (!model) {
            return std::nullopt;
        }
        edits.model = *model;
    }
    return edits;
}
