// Listings: the ports of the main window's lists with the devices they stand for, and the
// code-page list of the advanced settings window.
#include "app/core/MainCommands.h"
#include "cli/Choices.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "config/core/AdvancedCommands.h"
#include "link/Link.h"
#include "link/PortNames.h"
#include "link/Settings.h"
#include "platform/UsbPrinters.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace {

struct PortLine {
    std::u16string name;
    std::u16string device;
    std::optional<bool> present;  // not known for the network printer
    bool selected = false;
};

std::u16string Padded(std::u16string text, size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), u' ');
    }
    return text;
}

void Add(CommandRun &run, std::vector<PortLine> &lines, const PortLine &line, bool all) {
    if (line.present == false && !all) {
        return;
    }
    lines.push_back(line);
    const std::u16string state = !line.present ? u"" : *line.present ? u"present" : u"absent";
    run.AddLine((line.selected ? u"* " : u"  ") + Padded(line.name, 8) +
                Padded(line.device.empty() ? u"-" : line.device, 24) + state);
}

std::string PortsJson(const std::vector<PortLine> &lines) {
    std::string json = "[";
    for (size_t i = 0; i < lines.size(); ++i) {
        const PortLine &line = lines[i];
        json += std::string(i ? "," : "") + "{\"name\":" + JsonString(line.name) +
                ",\"device\":" + JsonString(line.device) + ",\"present\":" +
                (!line.present   ? "null"
                 : *line.present ? "true"
                                 : "false") +
                ",\"selected\":" + (line.selected ? "true" : "false") + "}";
    }
    return json + "]";
}

void ListPorts(bool all, CommandRun &run) {
    LinkState link;
    {
        std::lock_guard lock(LinkMutex());
        link = Link();
    }
    std::vector<PortLine> lines;
    auto device = [&all, &run, &lines, &link](const std::u16string &name, PortKind kind,
                                              const std::u16string &selectedName) {
        const std::string path = ResolvePortName(name);
        std::error_code error;
        PortLine line{name, Utf16(path), !path.empty() && std::filesystem::exists(path, error),
                      link.portKind == kind && selectedName == name};
        Add(run, lines, line, all);
    };
    for (int number = 1; number <= kSerialPortCount; ++number) {
        device(SerialPortName(number), PortKind::COM, link.comName);
    }
    for (int number = 1; number <= kParallelPortCount; ++number) {
        device(ParallelPortName(number), PortKind::LPT, link.lptName);
    }
    // A device path chosen for the link is listed too.
    if (link.portKind == PortKind::COM && link.comName.starts_with(u"/")) {
        device(link.comName, PortKind::COM, link.comName);
    } else if (link.portKind == PortKind::LPT && link.lptName.starts_with(u"/")) {
        device(link.lptName, PortKind::LPT, link.lptName);
    }
    const auto printers = ListUsbPrinters();
    bool first = true;
    for (const UsbPrinterDevice &printer : printers) {
        // The link opens the first active printer.
        Add(run, lines,
            {u"usb", Utf16(printer.node), printer.active,
             link.portKind == PortKind::USB && printer.active && first},
            all);
        first = first && !printer.active;
    }
    if (printers.empty()) {
        Add(run, lines, {u"usb", u"", false, link.portKind == PortKind::USB}, all);
    }
    Add(run, lines,
        {u"net", FormatDottedAddress(link.panelPrinterIp) + u":" + Number(link.printerPort),
         std::nullopt, link.portKind == PortKind::NET},
        all);
    run.SetJsonField("ports", PortsJson(lines));
}

}  // namespace

void AddListCommands(CLI::App &app, ChosenCommand &chosen) {
    auto all = std::make_shared<bool>(false);
    CLI::App *ports = AddCommand(
        app, "ports",
        "Lists the ports of the main window's lists (COM1 to COM255, LPT1 to LPT3) with the "
        "device each stands for ([Ports] of Printer.ini, then the fixed table), the USB "
        "printers, and marks the link the run uses with *");
    ports->add_flag("--all", *all, "Also lists the names whose device is absent");
    OnChosen(ports, chosen, [all](CommandRun &run) { ListPorts(*all, run); });

    CLI::App *codePages =
        AddCommand(app, "code-pages", "Lists the advanced window's code pages: code and line");
    OnChosen(codePages, chosen, [](CommandRun &run) {
        std::string json = "[";
        for (const CodePageEntry &entry : CodePageList()) {
            if (entry.code == kCodePageListEnd) {
                break;
            }
            const std::u16string label(entry.label);
            run.AddLine(Padded(Number(entry.code), 5) + label);
            json += std::string(json.size() > 1 ? "," : "") +
                    "{\"code\":" + std::to_string(entry.code) + ",\"line\":" + JsonString(label) +
                    "}";
        }
        run.SetJsonField("codePages", json + "]");
    });
}
