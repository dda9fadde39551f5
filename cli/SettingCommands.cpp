// The setting commands of the advanced settings, black mark, paper-saving and Bluetooth
// windows, under "set".
#include "cli/BlackMarkOptions.h"
#include "cli/Choices.h"
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/Input.h"
#include "config/core/AdvancedCommands.h"
#include "config/core/BlackMarkCommands.h"
#include "config/core/BluetoothCommands.h"
#include "config/core/ConfigKeys.h"
#include "config/core/ConfigTexts.h"
#include "config/core/PaperSavingCommands.h"
#include "link/Conversions.h"
#include "link/StatusText.h"

#include <memory>
#include <utility>

namespace {

// A command that takes one value and sends the block built from it.
void AddValueCommand(CLI::App &set, ChosenCommand &chosen, const std::string &name,
                     const std::string &description, const std::string &valueHelp,
                     std::function<void(const std::string &typed, CommandRun &run)> send) {
    // The typed text lives in a shared_ptr because the option keeps only a reference to it and
    // fills it while the command line is parsed, after this function has returned. The copy
    // captured by the action below keeps the string alive until then.
    auto value = std::make_shared<std::string>();
    CLI::App *command = AddCommand(set, name, description);
    // required() makes the parser turn down a command line without the value, so the send
    // callbacks have no branch for one that was left out.
    command->add_option("value", *value, valueHelp)->required();
    OnChosen(command, chosen,
             [value, send = std::move(send)](CommandRun &run) { send(*value, run); });
}

// A code page by its line in the window's list (first match in list order), by that line
// up to its bracket ("PC860"), or by the code it sends.
std::optional<int32_t> FindCodePage(const std::u16string &typed) {
    const auto list = CodePageList();
    for (const CodePageEntry &entry : list) {
        // The list ends at the entry with the code kCodePageListEnd. Stopping here keeps that
        // marker, and its own code, from being matched as a code page.
        if (entry.code == kCodePageListEnd) {
            break;
        }
        const std::u16string_view label = entry.label;
        // A label without a bracket gives npos, and substr then takes the whole label, so the name
        // equals the label. "PC860(PT)" gives "PC860".
        const std::u16string_view name = label.substr(0, label.find(u'('));
        // All three forms are tried on one entry before the next is looked at, which is what lets
        // the earliest line win when several share a name. An empty name, from a label that starts
        // with its bracket, is skipped so that it cannot match. The code is compared as text and
        // must be written just as Number writes it.
        if (FindLine(typed, std::vector<std::u16string_view>{label}) ||
            (!name.empty() && FindLine(typed, std::vector<std::u16string_view>{name})) ||
            typed == Number(entry.code)) {
            return entry.code;
        }
    }
    // Nothing is reported here. The caller has the run and the original typed text, and makes the
    // refusal from them.
    return std::nullopt;
}

// The commands with a single value go through AddValueCommand. Sensitivity is put together by hand
// at the end because it has a second, optional value and may send two blocks.
void AddAdvancedSettings(CLI::App &set, ChosenCommand &chosen) {
    AddValueCommand(set, chosen, "code-page",
                    "The printer's code page (\"Selecionar Code Page\"): a line of the window's "
                    "list such as \"PC860(PT)\", its name before the bracket (PC860; the first "
                    "line in list order wins), or its code (see korvex-cli code-pages)",
                    "Line, name or code", [](const std::string &typed, CommandRun &run) {
                        const auto code = FindCodePage(Utf16(typed));
                        if (!code) {
                            // The refusal gets a text for the list in place of all its lines,
                            // chosen by Pick from the Chinese and English versions.
                            RefuseNotInList(typed, Pick(kCodePageListZh, kCodePageListEn), run);
                            return;
                        }
                        run.Send(CodePageCommand(*code));
                    });
    AddValueCommand(set, chosen, "density", "Print density (\"Definição Densidade\"), 1 to 8",
                    "1 to 8", [](const std::string &typed, CommandRun &run) {
                        if (const auto density = ChooseNumber(typed, 1, kDensityLines, run)) {
                            // The command counts from 0 while the user counts from 1: a typed 1 is
                            // sent as 0 and a typed 8 as 7.
                            run.Send(DensityCommand(*density - 1));
                        }
                    });
    AddValueCommand(set, chosen, "speed",
                    "The printer's serial speed (\"Selecionar Baude Rate\"): 9600, 19200, 38400 "
                    "or 115200",
                    "Baud rate", [](const std::string &typed, CommandRun &run) {
                        if (const auto line = ChooseLine(typed, kSerialSpeedLines, run)) {
                            // What is passed on is the position of the line in kSerialSpeedLines,
                            // not the baud rate itself, so the order of that list is part of the
                            // protocol with SerialSpeedCommand.
                            run.Send(SerialSpeedCommand(*line));
                        }
                    });
    AddValueCommand(set, chosen, "print-width",
                    "Print width (\"Largura de lmpressão\"): 72mm, 76mm, 80mm, 48mm, 52mm, 56mm, "
                    "64mm or 68mm (the mm may be left out)",
                    "Width", [](const std::string &typed, CommandRun &run) {
                        // FindLine is not given the run and so cannot refuse; it only tests the
                        // text as typed. A plain "80" is not found here, becomes "80mm" below and
                        // is found by ChooseLine, which does the refusing if that fails too.
                        std::optional<int> line = FindLine(Utf16(typed), kPrintWidthLines);
                        if (!line) {
                            line = ChooseLine(typed + "mm", kPrintWidthLines, run);
                        }
                        if (line) {
                            run.Send(PrintWidthCommand(*line));
                        }
                    });
    AddValueCommand(
        set, chosen, "interface",
        "The printer's USB interface (\"Definição de Interface\"): usb, or com to "
        "emulate a serial port (\"Emular COM\")",
        "usb or com", [](const std::string &typed, CommandRun &run) {
            static constexpr std::u16string_view kKinds[] = {u"usb", u"com"};
            if (const auto kind = ChooseLine(typed, kKinds, run)) {
                // ChooseLine gives a position in kKinds, so 0 is usb and the only other result is
                // 1, com. A third kind would need its own case here.
                run.Send(InterfaceCommand(*kind == 0 ? PrinterInterface::Usb
                                                     : PrinterInterface::EmulatedSerial));
            }
        });
    AddValueCommand(set, chosen, "beeper", "The P76 beeper (hidden \"蜂鸣器功能\"): on or off",
                    "on or off", [](const std::string &typed, CommandRun &run) {
                        if (const auto line = ChooseLine(typed, kBeeperLines, run)) {
                            // Position 0 of kBeeperLines is sent as true and the other as false,
                            // so changing the order of that list would turn the command round.
                            run.Send(BeeperCommand(*line == 0));
                        }
                    });

    // Both values are kept as typed text, so that an empty second one can stand for "--second was
    // not given".
    struct Sensitivity {
        std::string first;
        std::string second;
    };
    auto sensitivity = std::make_shared<Sensitivity>();
    CLI::App *command = AddCommand(
        set, "sensitivity",
        "The P80 black-mark sensor's sensitivity (hidden \"设置灵敏度\"), 1 to 24, and with "
        "--second the second value (\"SensH\")");
    command->add_option("value", sensitivity->first, "1 to 24")->required();
    command->add_option("--second", sensitivity->second, "The second value, 1 to 24");
    OnChosen(command, chosen, [sensitivity](CommandRun &run) {
        // Both numbers are read before anything is sent. A mistake in --second therefore also
        // holds back the first value, and the printer is not left with half of the setting.
        const auto first = ChooseNumber(sensitivity->first, 1, kSensitivityLines, run);
        std::optional<int32_t> second;
        if (!sensitivity->second.empty()) {
            second = ChooseNumber(sensitivity->second, 1, kSensitivityLines, run);
        }
        // A second value that was refused leaves the optional as empty as one that was not given.
        // Only run.Refused() tells the two apart, so testing first alone would send after a
        // refusal.
        if (!first || run.Refused()) {
            return;
        }
        // Both values are sent counted from 0: a typed 1 goes out as 0 and a typed 24 as 23.
        run.Send(SensitivityCommand(SensitivityValue::First, *first - 1));
        if (second) {
            run.Send(SensitivityCommand(SensitivityValue::Second, *second - 1));
        }
    });
}

// Shared by the ticket length and the width limit steps of black-mark, which report their result
// with the same pair of texts. The cut position and print start steps do not call it.
void SetMarkOutcome(bool sent) {
    SetStatusText(sent ? Pick(kMarkSetZh, kMarkSetEn) : Pick(kMarkSetFailedZh, kMarkSetFailedEn));
}

void AddBlackMark(CLI::App &set, ChosenCommand &chosen) {
    // Everything is kept as the text that was typed. An empty string means the option was not
    // given, and the action tests for that again before each step.
    struct Values {
        std::string onOff;
        BlackMarkOptions mark;
    };
    auto values = std::make_shared<Values>();
    CLI::App *command = AddCommand(
        set, "black-mark",
        "Black-mark sensing (the black mark window): on or off, then each value given in the "
        "window's order: maximum ticket length, mark width limit, cut position, print start. "
        "The lengths given are stored in Printer.ini as the window stores them");
    command->add_option("state", values->onOff, "on or off (left as it is when not given)");
    // The limits and the offsets are registered by separate helpers, and mark-test takes the
    // offsets alone.
    AddBlackMarkLimits(command, values->mark);
    AddBlackMarkOffsets(command, values->mark);
    OnChosen(command, chosen, [values](CommandRun &run) {
        const BlackMarkOptions &typed = values->mark;
        // Without this test a bare "black-mark" would pass through all the steps below, do nothing
        // and look like a success.
        if (values->onOff.empty() && typed.maxLength.empty() && typed.widthLimit.empty() &&
            typed.cutOffset.empty() && typed.printStart.empty()) {
            run.Refuse(FillIn(Pick(kNothingToSetZh, kNothingToSetEn),
                              {u"on, off, --length, --width, --cut, --print-start"}));
            return;
        }
        // Three states are needed: on, off, and not given, which leaves the sensing as it is.
        std::optional<bool> on;
        // The assignment inside the condition is intended. The test asks whether a value was read,
        // not what it is: "off" gives an optional that holds false, which passes, while a text
        // that is neither on nor off gives an empty one and ends the command.
        if (!values->onOff.empty() && !(on = ChooseOnOff(values->onOff, run))) {
            return;
        }
        // All the values are read before the first block goes out, so a mistake in the last option
        // stops the command before the printer or Printer.ini is changed.
        const auto edits = ReadBlackMarkEdits(typed, run);
        if (!edits) {
            return;
        }
        if (on) {
            // The result of the send only picks the status text. The steps below run whether it
            // succeeded or not.
            const bool sent = run.Send(*on ? BlackMarkOnCommand() : BlackMarkOffCommand());
            if (*on) {
                SetStatusText(sent ? Pick(kMarkOnZh, kMarkOnEn)
                                   : Pick(kMarkOnFailedZh, kMarkOnFailedEn));
            } else {
                SetStatusText(sent ? Pick(kMarkOffZh, kMarkOffEn)
                                   : Pick(kMarkOffFailedZh, kMarkOffFailedEn));
            }
        }
        if (!typed.maxLength.empty()) {
            // The key is written before the send and does not depend on it, so the settings hold
            // the new length even when the printer could not be reached.
            ReportSettingsWrite(WriteKey(keys::kBlackMarkMaxLength, edits->maxLength), run);
            SetMarkOutcome(run.Send(MaxTicketLengthCommand(edits->maxLength)));
        }
        if (!typed.widthLimit.empty()) {
            ReportSettingsWrite(WriteKey(keys::kBlackMarkWidth, edits->widthLimit), run);
            // BlackMarkHighByte is state that outlives this step. The print start step further
            // down passes it on, so it has to be set while the width limit is handled.
            BlackMarkHighByte = HighByteOf(MarkUnits(edits->widthLimit));
            SetMarkOutcome(run.Send(MarkWidthLimitCommand(edits->widthLimit)));
        }
        if (!typed.cutOffset.empty()) {
            // A high byte left by the width limit is dropped before the cut value is worked out,
            // and is then replaced by that of the cut value.
            BlackMarkHighByte = 0;
            // The cut value also depends on the maximum length, the model and the mode. The length
            // in edits is used here even when --length was not typed, so ReadBlackMarkEdits has to
            // fill it in that case as well.
            const int64_t value =
                CutPositionValue(edits->cutOffset, edits->maxLength, edits->model, edits->mode);
            // The key gets the offset itself, while the printer gets the value derived from it.
            // Storing the derived value would make a later run convert it twice.
            ReportSettingsWrite(WriteKey(keys::kBlackMarkCut, edits->cutOffset), run);
            BlackMarkHighByte = HighByteOf(value);
            run.Send(CutPositionCommand(edits->direction, value));
        }
        if (!typed.printStart.empty()) {
            const int64_t value = PrintStartValue(edits->printStart, edits->model, edits->mode);
            ReportSettingsWrite(WriteKey(keys::kBlackMarkPrintStart, edits->printStart), run);
            // The high byte is whatever was stored last: that of the cut value when --cut was
            // given, else that of the width limit when --width was given, else what it held before
            // this command. Moving this step ahead of the others would change the block.
            run.Send(PrintStartCommand(edits->direction, value, BlackMarkHighByte.load()));
        }
    });
}

void AddPaperSaving(CLI::App &set, ChosenCommand &chosen) {
    struct Values {
        std::string topBlank;
        // The index is the row: 0 blank lines, 1 line spacing, 2 barcode height. It must stay in
        // step with kCompressions in the action.
        std::string compressions[3];
    };
    auto values = std::make_shared<Values>();
    CLI::App *command = AddCommand(
        set, "paper-saving",
        "The paper-saving functions (the hidden paper-saving window): each one given is sent "
        "with its own \"Apply to Printer\" command, in the window's order");
    command->add_option("--top-blank", values->topBlank,
                        "Removal of blank space at the top of a ticket: on or off");
    command->add_option("--blank-lines", values->compressions[0],
                        "Compression of blank lines: 0%, 25%, 50% or 75%");
    command->add_option("--line-spacing", values->compressions[1],
                        "Compression of the line spacing: 0%, 25%, 50% or 75%");
    command->add_option("--barcode-height", values->compressions[2],
                        "Compression of barcode heights: 0%, 25%, 50% or 75%");
    OnChosen(command, chosen, [values](CommandRun &run) {
        // The position in this list is what is sent, so 0%, 25%, 50% and 75% go out as 0, 1, 2 and
        // 3.
        static constexpr std::u16string_view kPercentages[] = {u"0%", u"25%", u"50%", u"75%"};
        static constexpr PaperSaving kCompressions[] = {PaperSaving::BlankLineCompression,
                                                        PaperSaving::LineSpacingCompression,
                                                        PaperSaving::BarcodeHeightCompression};
        // The blocks are gathered first and sent at the end, so that one bad value among several
        // sends none of them.
        std::vector<Block> blocks;
        if (!values->topBlank.empty()) {
            const auto on = ChooseOnOff(values->topBlank, run);
            if (!on) {
                return;
            }
            blocks.push_back(PaperSavingCommand(PaperSaving::TopBlankRemoval, *on ? 1 : 0));
        }
        for (int row = 0; row < 3; ++row) {
            const std::string &typed = values->compressions[row];
            if (typed.empty()) {
                continue;
            }
            // The percent sign may be left out: "50" is not found here, is tried again as "50%"
            // and gives position 2.
            std::optional<int> position = FindLine(Utf16(typed), kPercentages);
            if (!position) {
                position = ChooseLine(typed + "%", kPercentages, run);
            }
            if (!position) {
                return;
            }
            blocks.push_back(PaperSavingCommand(kCompressions[row], *position));
        }
        // A bad value has already returned above, so an empty list can only mean that no option
        // was given.
        if (blocks.empty()) {
            run.Refuse(FillIn(Pick(kNothingToSetZh, kNothingToSetEn),
                              {u"--top-blank, --blank-lines, --line-spacing, --barcode-height"}));
            return;
        }
        for (const Block &block : blocks) {
            run.Send(block);
        }
    });
}

void AddBluetooth(CLI::App &set, ChosenCommand &chosen) {
    struct Values {
        // An optional without a value means the option was not given. The name and PIN then come
        // from Printer.ini, while the command is simply left out.
        std::optional<std::string> name;
        std::optional<std::string> pin;
        std::optional<std::string> command;
        bool noName = false;
        bool noPin = false;
    };
    auto values = std::make_shared<Values>();
    CLI::App *command = AddCommand(
        set, "bluetooth",
        "The Bluetooth module's name and PIN (the hidden Bluetooth window): the values of "
        "Printer.ini unless given, and a user command added after them");
    command->add_option("--name", values->name, "Module name (default BtName)");
    command->add_option("--pin", values->pin, "Pairing PIN (default BtPinKey)");
    command->add_flag("--no-name", values->noName, "Sends \"AT+NAME\" without the name");
    command->add_flag("--no-pin", values->noPin, "Leaves out the PIN line");
    command->add_option("--command", values->command,
                        "A further module command, sent right after the PIN (line feeds as CR LF)");
    OnChosen(command, chosen, [values](CommandRun &run) {
        BluetoothRequest request;
        // The flags on the command line say what to leave out and the request says what to
        // include, hence the negation.
        request.includeName = !values->noName;
        request.includePin = !values->noPin;
        // Gives the text in the ANSI code page from either source: the stored key when nothing was
        // typed, else the typed text as TextArgument reads it. An empty result means the typed
        // text was not accepted, which can only happen on the second path.
        auto text = [&run](const std::optional<std::string> &typed,
                           const IniTextKey &key) -> std::optional<std::string> {
            if (!typed) {
                return ToCodePage(ReadKey(key), kAnsiCodePage);
            }
            const auto read = TextArgument(*typed, run);
            return read ? std::optional(ToCodePage(*read, kAnsiCodePage)) : std::nullopt;
        };
        // Both texts are read even with --no-name or --no-pin, so a typed text must be readable in
        // any case. The include flags are handed over separately.
        const auto name = text(values->name, keys::kBluetoothName);
        const auto pin = text(values->pin, keys::kBluetoothPin);
        if (!name || !pin) {
            return;
        }
        request.name = *name;
        request.pin = *pin;
        if (values->command) {
            const auto userCommand = TextArgument(*values->command, run);
            if (!userCommand) {
                return;
            }
            request.includeUserCommand = true;
            // The line breaks are changed while the text is still UTF-16, and the conversion to
            // the code page comes last.
            request.userCommand = ToCodePage(WithCrLf(*userCommand), kAnsiCodePage);
        }
        // There is no block when the texts do not fit the module's area of kBluetoothAreaSize. The
        // command is then refused as a whole and no shortened text is sent.
        const auto block = BluetoothCommand(request);
        if (!block) {
            run.Refuse(FillIn(Pick(kBluetoothTooLongZh, kBluetoothTooLongEn),
                              {Number(kBluetoothAreaSize)}));
            return;
        }
        run.Send(*block);
    });
}

}  // namespace

// This only registers the commands. No setting is read and no block is built until the action
// handed to OnChosen is run.
void AddSettingCommands(CLI::App &set, ChosenCommand &chosen) {
    AddAdvancedSettings(set, chosen);
    AddBlackMark(set, chosen);
    AddPaperSaving(set, chosen);
    AddBluetooth(set, chosen);
}
