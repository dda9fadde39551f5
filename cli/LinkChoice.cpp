/*
 * Builds the link a run will use from three layers: the link's current state, the main window's
 * stored settings, and the options typed. The settings folder has to be chosen first, because the
 * stored settings are loaded after it. SetUpLink then gathers all changes in a local LinkState and
 * hands it over in a single step at its end. The helpers above it turn a typed port into a kind
 * and a name, and a refused option ends the work at once.
 */
#include "cli/LinkChoice.h"

#include "app/core/MainCommands.h"
#include "cli/Choices.h"
#include "cli/CliTexts.h"
#include "config/core/DialogNumbers.h"
#include "link/Link.h"
#include "link/PortNames.h"
#include "link/ProgramState.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "net/core/ComSettings.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

struct PortChoice {
    PortKind kind;
    std::u16string name;  // the COM or LPT name; empty for USB and NET
};

// Changes a to z only; every other character, accented letters included, passes through unchanged.
std::u16string Upper(std::u16string text) {
    for (char16_t &c : text) {
        if (c >= u'a' && c <= u'z') {
            c = char16_t(c - u'a' + u'A');
        }
    }
    return text;
}

// "COM3" when it is a line of the list of count names made by name(number).
std::optional<std::u16string> ListedName(const std::u16string &typed, int count,
                                         std::u16string (*name)(int)) {
    // Numbering starts at 1 and the comparison is exact, so the caller passes the name already in
    // capitals.
    for (int number = 1; number <= count; ++number) {
        if (name(number) == typed) {
            return typed;
        }
    }
    return std::nullopt;
}

// The fixed words are tried first, then paths, then prefixes, then the lists of names. The
// capitals serve for comparing, while paths and prefixed names are cut from the text as typed,
// since device paths are case-sensitive: "com:/dev/ttyUSB0" gives COM with "/dev/ttyUSB0", and
// "com3" gives COM with "COM3". A prefix with nothing after it is not accepted as a prefix.
std::optional<PortChoice> ParsePort(const std::u16string &typed) {
    const std::u16string upper = Upper(typed);
    if (upper == u"USB") {
        return PortChoice{PortKind::USB, {}};
    }
    if (upper == u"NET" || upper == u"LAN") {
        return PortChoice{PortKind::NET, {}};
    }
    // A device path is a serial port; com: and lpt: say the kind of any name or path.
    if (!typed.empty() && typed.front() == u'/') {
        return PortChoice{PortKind::COM, typed};
    }
    if (upper.starts_with(u"COM:") && typed.size() > 4) {
        return PortChoice{PortKind::COM, typed.substr(4)};
    }
    if (upper.starts_with(u"LPT:") && typed.size() > 4) {
        return PortChoice{PortKind::LPT, typed.substr(4)};
    }
    if (auto name = ListedName(upper, kSerialPortCount, SerialPortName)) {
        return PortChoice{PortKind::COM, *name};
    }
    if (auto name = ListedName(upper, kParallelPortCount, ParallelPortName)) {
        return PortChoice{PortKind::LPT, *name};
    }
    return std::nullopt;
}

std::u16string BaudRateList() {
    std::u16string list;
    for (const uint32_t rate : kBaudRates) {
        list += (list.empty() ? u"" : u", ") + Number(rate);
    }
    return list;
}

bool ChooseSettingsFolder(const std::string &folder, CommandRun &run) {
    if (folder.empty()) {
        // As the program starts: a Printer.ini shipped beside a read-only executable gives
        // the defaults.
        const std::string executableFolder = ExecutableFolder();
        SetSettingsFolder(FindSettingsFolder(executableFolder), executableFolder);
        return true;
    }
    std::error_code error;
    // With an error code passed in, a path that cannot be examined gives false instead of
    // throwing, so it is refused in the same way as a missing folder.
    if (!std::filesystem::is_directory(folder, error)) {
        run.Refuse(FillIn(Pick(kNoSettingsFolderZh, kNoSettingsFolderEn), {Utf16(folder)}));
        return false;
    }
    SetSettingsFolder(folder);
    return true;
}

}  // namespace

void SetUpLink(const LinkOptions &options, CommandRun &run) {
    if (!ChooseSettingsFolder(options.settingsFolder, run)) {
        return;
    }
    const bool chinese = IsChinese.load();
    const MainSettings settings = LoadMainSettings();
    IsChinese = chinese;

    // The link's settings change only once every option is accepted; a refused run sends
    // nothing.
    LinkState link = LinkSettings();
    // From here on the local copy is edited. One stored address fills all three address fields,
    // and --ip below replaces all three together, so they stay equal.
    link.comName = settings.comName;
    link.lptName = settings.lptName;
    link.baudRate = settings.baudRate;
    link.printerIp = settings.printerIp;
    link.monitorIp = settings.printerIp;
    link.panelPrinterIp = settings.printerIp;
    ModelIndex = settings.printerSelect;

    std::optional<PortKind> kind;
    // The stored number is cast straight to PortKind, so only 0 to 3 may pass. Anything else
    // leaves kind empty, which is not yet an error, because --port or --ip may still supply one.
    if (settings.portSelect >= 0 && settings.portSelect <= 3) {
        kind = static_cast<PortKind>(settings.portSelect);
    }
    if (!options.port.empty()) {
        const auto port = ParsePort(Utf16(options.port));
        if (!port) {
            run.Refuse(FillIn(Pick(kNotAPortZh, kNotAPortEn), {Utf16(options.port)}));
            return;
        }
        kind = port->kind;
        // Only the name belonging to the chosen kind is replaced; the other keeps its stored
        // value. USB and NET carry no name.
        if (port->kind == PortKind::COM) {
            link.comName = port->name;
        } else if (port->kind == PortKind::LPT) {
            link.lptName = port->name;
        }
    }
    if (!options.ip.empty()) {
        const auto ip = ChooseAddress(options.ip, run);
        if (!ip) {
            return;
        }
        link.printerIp = link.monitorIp = link.panelPrinterIp = *ip;
        // An address alone implies the network port. When --port is given too, its kind stands and
        // the address is merely recorded.
        if (options.port.empty()) {
            kind = PortKind::NET;
        }
    }
    if (!kind) {
        run.Refuse(FillIn(Pick(kPortSelectZh, kPortSelectEn), {Number(settings.portSelect)}));
        return;
    }
    link.portKind = *kind;

    if (!options.baud.empty()) {
        const auto value = ParseDialogInt(Utf16(options.baud));
        // A missing number is searched for as 0, and a negative one wraps when cast, -1 becoming
        // 4294967295. The test for values of 0 or less below keeps either from being taken as a
        // rate, whatever the search finds.
        const auto *rate = std::find(std::begin(kBaudRates), std::end(kBaudRates),
                                     static_cast<uint32_t>(value.value_or(0)));
        if (!value || *value <= 0 || rate == std::end(kBaudRates)) {
            RefuseNotInList(options.baud, BaudRateList(), run);
            return;
        }
        link.baudRate = *rate;
    }
    // Flow control is not taken from the loaded settings: without --flow the start line applies,
    // and the link's flag is set from this position in both cases.
    int flowPosition = kFlowControlStartLine;
    if (!options.flow.empty()) {
        const auto position = ChooseLine(options.flow, kFlowControlLines, run);
        if (!position) {
            return;
        }
        // The position is captured by value because the callback may run after this function has
        // returned. The port kind is read when the callback runs, so it sees the link as finally
        // set, and for USB, NET or LPT it does nothing.
        flowPosition = *position;
        // The window applies a flow choice to the open port; here the port opens first.
        run.BeforeFirstSend([flowPosition] {
            if (LinkSettings().portKind == PortKind::COM && OpenPrinterPort()) {
                ApplyFlowControl(flowPosition);
            }
        });
    }
    link.flowControl = FlowFlagForPosition(flowPosition);
    if (!options.dataBits.empty()) {
        const auto bits = ChooseNumber(options.dataBits, kFewestDataBits, kMostDataBits, run);
        if (!bits) {
            return;
        }
        link.dataBits = static_cast<uint8_t>(*bits);
    }
    if (!options.parity.empty()) {
        const auto parity = ChooseLine(options.parity, kParityLines, run);
        if (!parity) {
            return;
        }
        // The position of the line in kParityLines is used directly as the enum value, so the
        // lines and Parity must keep the same order. Stop bits differ: they are converted from the
        // text of the chosen line.
        link.parity = static_cast<Parity>(*parity);
    }
    if (!options.stopBits.empty()) {
        const auto stop = ChooseLine(options.stopBits, kStopBitsLines, run);
        if (!stop) {
            return;
        }
        link.stopBits = StopBitsFromText(kStopBitsLines[*stop]);
    }
    if (!options.timeout.empty()) {
        const auto seconds = ChooseNumber(options.timeout, kShortestTimeout, kLongestTimeout, run);
        if (!seconds) {
            return;
        }
        link.connectTimeout = Timeout{*seconds, 0};
    }
    // The whole state is written back, so fields that neither the stored settings nor an option
    // touched keep the values copied above.
    ChangeLinkSettings([&link](LinkState &settings) { settings = link; });
}
