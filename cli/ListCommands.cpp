// Listings: the ports of the main window's lists with the devices they stand for, and the
// code-page list of the advanced settings window.
#include "cli/Choices.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "config/core/AdvancedCommands.h"
#include "link/Link.h"
#include "link/PortNames.h"
#include "link/Settings.h"
#include "link/UsbPrinterChoice.h"

#include <filesystem>
#include <memory>

namespace {

// Rows are built with positional braces, so the order of these fields matters: moving one means
// changing each place that builds a row.
struct PortLine {
    std::u16string name;
    std::u16string device;
    std::optional<bool> present;  // not known for the network printer
    bool selected = false;
    std::u16string description;
    std::u16string entry;  // the line of the window's list; "NAME — DEVICE" for the others
};

// Both outputs are fed from here: the text line goes to the run at once and the row is kept for
// the JSON. A row left out is therefore missing from both, even when it is the selected port. An
// unknown presence does not compare equal to false, so such a row is shown without --all.
void Add(CommandRun &run, std::vector<PortLine> &lines, PortLine line, bool all) {
    if (line.present == false && !all) {
        return;
    }
    // A serial port brings its own entry text; for the others it is composed here, for example
    // "LPT1 — /dev/lp0", or the name alone when there is no device.
    if (line.entry.empty()) {
        line.entry = line.device.empty() ? line.name : line.name + u" — " + line.device;
    }
    // The star and "(absent)" are added to the printed line only; in the JSON they appear as the
    // fields selected and present.
    run.AddLine((line.selected ? u"* " : u"  ") + line.entry +
                (line.present == false ? u"  (absent)" : u""));
    lines.push_back(std::move(line));
}

std::string PortsJson(const std::vector<PortLine> &lines) {
    std::string json = "[";
    for (size_t i = 0; i < lines.size(); ++i) {
        const PortLine &line = lines[i];
        // The comma goes before every object but the first. The three states of present become
        // null, true and false, so a reader can tell "not known" from "absent".
        json += std::string(i ? "," : "") + "{\"name\":" + JsonString(line.name) +
                ",\"entry\":" + JsonString(line.entry) + ",\"device\":" + JsonString(line.device) +
                ",\"description\":" + JsonString(line.description) + ",\"present\":" +
                (!line.present   ? "null"
                 : *line.present ? "true"
                                 : "false") +
                ",\"selected\":" + (line.selected ? "true" : "false") + "}";
    }
    return json + "]";
}

void ListPorts(bool all, CommandRun &run) {
    const LinkState link = LinkSettings();
    std::vector<PortLine> lines;
    // The serial list as the main window shows it: present devices first.
    for (const SerialPortEntry &entry : ListSerialPorts()) {
        Add(run, lines,
            {entry.name, Utf16(entry.device), entry.present,
             link.portKind == PortKind::COM && link.comName == entry.name, Utf16(entry.description),
             SerialPortEntryText(entry)},
            all);
    }
    // Adds a port known only by its name. An empty path means that no device stands for it and the
    // file system is not asked; a failed lookup counts as absent too, since the error code keeps
    // exists from throwing.
    auto device = [&all, &run, &lines](const std::u16string &name, bool selected) {
        const std::string path = ResolvePortName(name);
        std::error_code error;
        Add(run, lines,
            {name,
             Utf16(path),
             !path.empty() && std::filesystem::exists(path, error),
             selected,
             {},
             {}},
            all);
    };
    for (int number = 1; number <= kParallelPortCount; ++number) {
        const std::u16string name = ParallelPortName(number);
        device(name, link.portKind == PortKind::LPT && link.lptName == name);
    }
    // A device path chosen for the link is listed too.
    if (link.portKind == PortKind::COM && link.comName.starts_with(u"/")) {
        device(link.comName, true);
    } else if (link.portKind == PortKind::LPT && link.lptName.starts_with(u"/")) {
        device(link.lptName, true);
    }
    // The one [Ports] pins is starred, else the first active printer.
    const auto [printers, chosen] = ListUsbPrinterChoices();
    // These rows all bear the name "usb" and differ by their device node. Here present means that
    // the printer is active, so inactive ones need --all.
    for (const UsbPrinterDevice &printer : printers) {
        Add(run, lines,
            {u"usb",
             Utf16(printer.node),
             printer.active,
             link.portKind == PortKind::USB && printer.node == chosen,
             {},
             {}},
            all);
    }
    // Stands in when no USB printer was found. Being absent, it shows only with --all, and there
    // it can still carry the star of a link set to USB.
    if (printers.empty()) {
        Add(run, lines, {u"usb", u"", false, link.portKind == PortKind::USB, {}, {}}, all);
    }
    // Presence is left empty because nothing here contacts the printer, so this row is listed on
    // every run.
    Add(run, lines,
        {u"net",
         FormatDottedAddress(link.panelPrinterIp) + u":" + Number(link.printerPort),
         std::nullopt,
         link.portKind == PortKind::NET,
         {},
         {}},
        all);
    run.SetJsonField("ports", PortsJson(lines));
}

}  // namespace

void AddListCommands(CLI::App &app, ChosenCommand &chosen) {
    // The flag is filled in when the command line is parsed, after this function has returned. The
    // callback's copy of the shared pointer keeps it alive until then and while the command runs.
    auto all = std::make_shared<bool>(false);
    CLI::App *ports = AddCommand(
        app, "ports",
        "Lists the ports of the main window's lists as it shows them (\"COM33 — /dev/ttyUSB0 "
        "(maker product)\", present devices first; LPT1 to LPT3) with the device each "
        "stands for ([Ports] of Printer.ini, then the fixed table), the USB printers and the "
        "network printer, and marks the link the run uses with *");
    ports->add_flag("--all", *all, "Also lists the names whose device is absent");
    OnChosen(ports, chosen, [all](CommandRun &run) { ListPorts(*all, run); });

    CLI::App *codePages =
        AddCommand(app, "code-pages", "Lists the advanced window's code pages: code and line");
    OnChosen(codePages, chosen, [](CommandRun &run) {
        std::string json = "[";
        for (const CodePageEntry &entry : CodePageList()) {
            // The list ends at a marker entry, which is not a code page itself and must not be
            // printed.
            if (entry.code == kCodePageListEnd) {
                break;
            }
            const std::u16string label(entry.label);
            run.AddLine(Padded(Number(entry.code), 5) + label);
            // A length above 1 means that an object already follows the opening bracket, so a
            // comma is due.
            json += std::string(json.size() > 1 ? "," : "") +
                    "{\"code\":" + std::to_string(entry.code) + ",\"line\":" + JsonString(label) +
                    "}";
        }
        run.SetJsonField("codePages", json + "]");
    });
}
