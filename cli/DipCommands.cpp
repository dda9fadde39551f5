// The soft DIP switches of the P80, P76E and P58 windows, under "set dip". Each starts from
// the switch byte the window would open with (its Printer.ini key), changes the switches
// given, stores the byte and sends it, as the window's set button does.
#include "cli/Choices.h"
#include "cli/Commands.h"
#include "config/core/AdvancedCommands.h"
#include "config/core/ConfigKeys.h"
#include "config/core/DipSwitchTables.h"

#include <memory>
#include <vector>

namespace {

// One switch: its option, the two choices in the order of the window's radio buttons
// (position 0 and 1), and where the position goes.
struct Switch {
    // Also the key to the typed value: SwitchOptions::typed holds the text for this option at the
    // same index as the switch.
    std::string option;
    std::string help;
    std::u16string_view first;
    std::u16string_view second;
    // Writes into the switches structure of the command that built this entry, so it may only be
    // called while that structure lives and after it has been filled from the stored byte.
    std::function<void(int position)> set;
};

// Yes/no switches are also given as on/off and 1/0; captions are taken as they read.
std::optional<int> ChooseSwitchPosition(const std::string &typed, const Switch &item,
                                        CommandRun &run) {
    const std::u16string text = Utf16(typed);
    const std::u16string_view choices[] = {item.first, item.second};
    // The window's own captions come first, so a typed "no" for a no/yes switch gives position 0
    // here and never reaches the synonyms below.
    if (auto position = FindLine(text, choices)) {
        return position;
    }
    static constexpr std::u16string_view kYes[] = {u"yes", u"on", u"1"};
    static constexpr std::u16string_view kNo[] = {u"no", u"off", u"0"};
    // Synonyms are accepted only when both captions are themselves yes/no words. For partial/full
    // or 48/64 and 42/56, a typed "1" would say nothing about which choice is meant, so it is
    // refused.
    const bool yesNo = (FindLine(item.first, kYes) || FindLine(item.first, kNo)) &&
                       (FindLine(item.second, kYes) || FindLine(item.second, kNo));
    if (yesNo) {
        // The position depends on which caption comes first. With --beep (no, yes) a typed "on"
        // gives 1; with --cutter (yes, no) the same "on" gives 0.
        const bool firstIsYes = FindLine(item.first, kYes).has_value();
        if (FindLine(text, kYes)) {
            return firstIsYes ? 0 : 1;
        }
        if (FindLine(text, kNo)) {
            return firstIsYes ? 1 : 0;
        }
    }
    RefuseNotInList(typed, JoinLines(choices), run);
    return std::nullopt;
}

// Adds the switches' options to a command; the action reads them once the byte is known.
struct SwitchOptions {
    // Both vectors run in parallel: typed[i] is the text given for switches[i], empty when the
    // option was not given.
    std::vector<Switch> switches;
    std::vector<std::string> typed;
};

void AddSwitchOptions(CLI::App *command, SwitchOptions &options) {
    // The size must be final before the loop, because each option keeps a reference to its string
    // in typed; a later resize could move the strings and leave the parser writing to freed
    // memory. For the same reason the switches are filled in before this is called.
    options.typed.resize(options.switches.size());
    for (size_t i = 0; i < options.switches.size(); ++i) {
        const Switch &item = options.switches[i];
        command->add_option(item.option, options.typed[i], item.help);
    }
}

bool ApplySwitches(const SwitchOptions &options, CommandRun &run) {
    for (size_t i = 0; i < options.switches.size(); ++i) {
        // An option not given leaves its switch as it was unpacked from the stored byte.
        if (options.typed[i].empty()) {
            continue;
        }
        const auto position = ChooseSwitchPosition(options.typed[i], options.switches[i], run);
        // Switches before this one have already been changed in memory by now, so the caller must
        // stop on false, before it packs the byte; then neither Printer.ini nor the printer sees a
        // half-applied set.
        if (!position) {
            return false;
        }
        options.switches[i].set(*position);
    }
    return true;
}

void StoreAndSend(const IniIntKey &key, uint8_t switches, CommandRun &run) {
    // The byte is written to the settings before the link is tried, so a failed send does not undo
    // it, and the next run starts from the new state.
    ReportSettingsWrite(WriteKey(key, StoredSwitchValue(switches)), run);
    run.Send(DipSwitchCommand(switches));
}

void AddP80(CLI::App &dip, ChosenCommand &chosen) {
    struct Values {
        P80Switches switches;
        std::string speed;
        SwitchOptions options;
    };
    // Shared because the parser fills the strings after this function has returned and the action
    // reads them later still. The action's copy of the pointer keeps the strings, and the
    // structure the setters refer to, alive.
    auto values = std::make_shared<Values>();
    // The setters hold this reference. It stays good when the action assigns new contents to
    // values->switches, since the object itself stays in place.
    P80Switches &s = values->switches;
    values->options.switches = {
        {"--cutter", "Guilhotina: yes (SIM) or no (Não)", u"yes", u"no",
         [&s](int p) { s.cutter = p; }},
        {"--beep", "Beep: no (Não) or yes (SIM)", u"no", u"yes", [&s](int p) { s.beep = p; }},
        {"--paper58", "Papel 58mm: yes (SIM) or no (Não)", u"yes", u"no",
         [&s](int p) { s.paper58 = p; }},
        {"--chinese", "Chinese mode (hidden): yes or no", u"yes", u"no",
         [&s](int p) { s.chineseMode = p; }},
        {"--chars", "Caracteres por Linha (FonteA/B): 48/64 or 42/56", u"48/64", u"42/56",
         [&s](int p) { s.charsPerLine = p; }},
        {"--cutter-drawer", "Cutter with drawer: no or yes", u"no", u"yes",
         [&s](int p) { s.cutterWithDrawer = p; }},
    };
    CLI::App *command = AddCommand(
        dip, "p80",
        "The P80 switches (\"Configurar\"); the speed is 115200 unless given, as the window "
        "opens showing it");
    AddSwitchOptions(command, values->options);
    command->add_option("--speed", values->speed,
                        "Velocidade de Transmssão COM: 9600, 19200, 38400 or 115200");
    OnChosen(command, chosen, [values](CommandRun &run) {
        // Must come before ApplySwitches: unpacking replaces the whole structure and would wipe
        // out switches already set from the command line.
        values->switches = UnpackP80(SwitchesFromStored(ReadKey(keys::kP80Switches)));
        if (!ApplySwitches(values->options, run)) {
            return;
        }
        if (!values->speed.empty()) {
            const auto line = ChooseLine(values->speed, kSerialSpeedLines, run);
            if (!line) {
                return;
            }
            // The position in kSerialSpeedLines becomes the enumerator's value, so the list and
            // P80Speed must keep the same order.
            values->switches.speed = static_cast<P80Speed>(*line);
        }
        // Reached only when every given value was accepted, so one bad option means nothing is
        // stored or sent.
        StoreAndSend(keys::kP80Switches, PackP80(values->switches), run);
    });
}

void AddP76E(CLI::App &dip, ChosenCommand &chosen) {
    struct Values {
        P76ESwitches switches;
        std::string charsPerLine;
        SwitchOptions options;
    };
    // Same arrangement as in AddP80: the action owns the values, and the setters refer into them.
    auto values = std::make_shared<Values>();
    P76ESwitches &s = values->switches;
    values->options.switches = {
        {"--black-mark", "Set BlackMark: off or on", u"off", u"on",
         [&s](int p) { s.blackMark = p; }},
        {"--cut", "Cut Select: off or on", u"off", u"on", [&s](int p) { s.cutSelect = p; }},
        {"--cut-mode", "Cut Mode: partial or full", u"partial", u"full",
         [&s](int p) { s.cutMode = p; }},
        {"--sig", "Sig Select: off or on", u"off", u"on", [&s](int p) { s.sigSelect = p; }},
        {"--double-byte", "Double Byte: on or off", u"on", u"off",
         [&s](int p) { s.doubleByte = p; }},
        {"--paper58", "58mm Select: off or on", u"off", u"on", [&s](int p) { s.paper58 = p; }},
    };
    CLI::App *command =
        AddCommand(dip, "p76e", "The P76E switches (the hidden \"P76EDIP设置\" window)");
    AddSwitchOptions(command, values->options);
    command->add_option("--cpl", values->charsPerLine,
                        "characters per line: 40/33, 42/35, 30/25 or 33/27 (CPL may follow)");
    OnChosen(command, chosen, [values](CommandRun &run) {
        // Starts from the stored byte, so "--cut on" alone changes that one switch and keeps the
        // other five and the characters per line.
        values->switches = UnpackP76E(SwitchesFromStored(ReadKey(keys::kP76ESwitches)));
        if (!ApplySwitches(values->options, run)) {
            return;
        }
        if (!values->charsPerLine.empty()) {
            // The order is that of P76ECharsPerLine, because the index found is cast to it below.
            static constexpr std::u16string_view kLines[] = {u"40/33CPL", u"42/35CPL", u"30/25CPL",
                                                             u"33/27CPL"};
            // The text is tried as typed first, then with CPL added: "42/35CPL" matches here,
            // while "42/35" matches in the second attempt. Both give index 1. The first attempt
            // uses FindLine, which takes no run, so a miss there is not yet a refusal.
            std::optional<int> line = FindLine(Utf16(values->charsPerLine), kLines);
            if (!line) {
                line = ChooseLine(values->charsPerLine + "CPL", kLines, run);
            }
            if (!line) {
                return;
            }
            values->switches.charsPerLine = static_cast<P76ECharsPerLine>(*line);
        }
        StoreAndSend(keys::kP76ESwitches, PackP76E(values->switches), run);
    });
}

void AddP58(CLI::App &dip, ChosenCommand &chosen) {
    struct Values {
        P58Switches switches;
        SwitchOptions options;
    };
    auto values = std::make_shared<Values>();
    P58Switches &s = values->switches;
    // The captions decide the position: "--density dark" gives 1, as does "--beeper yes".
    values->options.switches = {
        {"--cutter", "Select cutter: off or on", u"off", u"on", [&s](int p) { s.cutter = p; }},
        {"--cut-mode", "Cutter mode: partial or full", u"partial", u"full",
         [&s](int p) { s.cutterMode = p; }},
        {"--density", "Print density: light or dark", u"light", u"dark",
         [&s](int p) { s.density = p; }},
        {"--beeper", "Select beeper: no or yes", u"no", u"yes", [&s](int p) { s.beeper = p; }},
        {"--cutter-drawer", "Cutter with drawer: no or yes", u"no", u"yes",
         [&s](int p) { s.cutterWithDrawer = p; }},
    };
    CLI::App *command =
        AddCommand(dip, "p58", "The P58 switches (the hidden \"P58DIP设置\" window)");
    AddSwitchOptions(command, values->options);
    OnChosen(command, chosen, [values](CommandRun &run) {
        values->switches = UnpackP58(SwitchesFromStored(ReadKey(keys::kP58Switches)));
        // With no option given this still succeeds, and the stored byte is written and sent again
        // unchanged.
        if (ApplySwitches(values->options, run)) {
            StoreAndSend(keys::kP58Switches, PackP58(values->switches), run);
        }
    });
}

}  // namespace

void AddDipCommands(CLI::App &set, ChosenCommand &chosen) {
    CLI::App *dip = AddCommand(set, "dip",
                               "The soft DIP switches: the switches not given keep the state "
                               "last stored in Printer.ini");
    // Exactly one model must be named; "set dip" by itself is an error of the command line.
    dip->require_subcommand(1);
    AddP80(*dip, chosen);
    AddP76E(*dip, chosen);
    AddP58(*dip, chosen);
}
