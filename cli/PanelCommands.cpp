// The main window's network panel: Set New IP and Set ID, the panel's own steps run to
// their end. The printer is the one of the link (Printer.ini's address, or --ip).
#include "cli/Choices.h"
#include "cli/Commands.h"
#include "link/Link.h"
#include "link/StatusText.h"
#include "net/core/NetCommands.h"
#include "net/core/NetworkPanel.h"

#include <memory>

namespace {

struct PanelLink {
    uint32_t printerIp = 0;
    // Decides which form of the command has its size counted after a successful step.
    bool network = false;
};

// Takes both values from one LinkSettings result, so the address and the link kind belong
// together.
PanelLink ReadPanelLink() {
    const LinkState link = LinkSettings();
    return {link.panelPrinterIp, link.portKind == PortKind::NET};
}

// The step's boxes and status line all leave their text in StatusText, the last one
// being its outcome; the fixed waits are waited.
PanelOutput StepOutput() {
    PanelOutput out;
    // The callbacks are filled with functions that do nothing, because calling an empty
    // std::function would throw.
    out.box = [](const std::u16string &) {};
    out.status = [](const std::u16string &) {};
    out.printerIpChanged = [](uint32_t) {};
    out.pause = SleepFor;
    return out;
}

// The failure text is whatever StatusText holds now, so this must follow the step directly, before
// anything else sets a status.
void Finish(bool sent, size_t bytes, CommandRun &run) {
    if (sent) {
        run.Sent(bytes);
    } else {
        run.Fail(StatusText());
    }
}

}  // namespace

void AddPanelCommands(CLI::App &app, ChosenCommand &chosen) {
    // Shared ownership is needed because the option writes into this string and the callback reads
    // it after this function has returned.
    auto newIp = std::make_shared<std::string>();
    CLI::App *setIp = AddCommand(
        app, "net-set-ip",
        "Gives the printer a new IP address as the network panel's \"Set New IP\" does: on the "
        "network through the printer's port 4000, on the other links through the link. When "
        "none of this computer's subnets holds the printer, a temporary address in the "
        "printer's subnet is put beside the adapter's own for the change (korvex-address-switch "
        "needs its right for that) and removed afterwards. The printer is then looked for at "
        "its new address");
    setIp->add_option("address", *newIp, "The printer's new IP address")
        ->type_name("A.B.C.D")
        ->required();
    OnChosen(setIp, chosen, [newIp](CommandRun &run) {
        const auto address = ChooseAddress(*newIp, run);
        if (!address) {
            return;
        }
        const PanelLink link = ReadPanelLink();
        run.PrepareLink();
        // When no local address is found, 0 is passed in its place.
        const bool sent =
            RunSetNewIp(LocalAddress().value_or(0), link.printerIp, *address, StepOutput());
        // The step returns just success or failure, so the byte count comes from building the
        // command again, in the form that belongs to the link kind. A change to what the step
        // sends must be matched here.
        Finish(sent,
               link.network ? SetIpCommand(*address).size()
                            : SetIpThroughPrinterLinkCommand(*address).size(),
               run);
    });

    auto id = std::make_shared<std::string>();
    CLI::App *setId =
        AddCommand(app, "net-set-id",
                   "Gives the printer an ID as the network panel's \"Set ID\" does: on the network "
                   "through the printer's port 4000, on the other links through the link");
    setId->add_option("id", *id, "The ID, four numbers 0 to 255")->type_name("A.B.C.D")->required();
    OnChosen(setId, chosen, [id](CommandRun &run) {
        // An ID has the same four-number form as an address, so the address parser reads it too.
        const auto value = ChooseAddress(*id, run);
        if (!value) {
            return;
        }
        const PanelLink link = ReadPanelLink();
        run.PrepareLink();
        // Unlike the address change, this step takes no local address.
        const bool sent = RunSetId(link.printerIp, *value, StepOutput());
        Finish(sent,
               link.network ? SetIdCommand(*value).size()
                            : SetIdThroughPrinterLinkCommand(*value).size(),
               run);
    });
}
