/*
 * Carries out the network panel's actions: testing the connection, giving the printer a new IP
 * address or ID, and preparing a ping. Each Run function first closes the shared socket and reads
 * the link settings once, then works with that copy and reports through PanelOutput. Over a link
 * other than the network, the new address or ID goes through SendToPrinter instead of a socket.
 * Setting an address may first need a temporary address on a local adapter, so that the printer's
 * subnet can be reached; it is taken away again at the end.
 */
#include "net/core/NetworkPanel.h"

#include "link/Link.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "net/core/NetCommands.h"
#include "net/core/PanelTexts.h"
#include "platform/AddressSwitch.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

constexpr auto kWaitAfterSwitch = std::chrono::milliseconds(5000);
constexpr auto kWaitBeforeRestore = std::chrono::milliseconds(3000);
constexpr uint32_t kLoopbackNet = 0x7F;
constexpr const char *kPingProgram = "/usr/bin/ping";

// What a step needs from LinkState, read once at its start.
struct LinkPorts {
    PortKind kind = PortKind::NET;
    Timeout timeout;
    uint16_t printerPort = 9100;
    uint16_t monitorPort = 4000;
};

// Closes LinkState's socket, as every handler of the panel does first.
LinkPorts CloseSocketAndReadPorts() {
    ClosePort(PortKind::NET);
    const LinkState link = LinkSettings();
    return {link.portKind, link.connectTimeout, link.printerPort, link.monitorPort};
}

// Puts the first value in place of %1, the second in place of %2 and so on, first occurrence only;
// a marker the text lacks is skipped. Each search starts again at the front of the text already
// filled, so a value must not contain a later marker. One-digit markers limit it to nine values.
std::u16string Fill(std::u16string text, std::initializer_list<std::u16string> values) {
    char16_t marker = u'1';
    for (const std::u16string &value : values) {
        const std::u16string placeholder{u'%', marker++};
        const size_t at = text.find(placeholder);
        if (at != std::u16string::npos) {
            text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

// Widens byte by byte without decoding, so the text has to be ASCII.
std::u16string Utf16(const std::string &text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string Dotted(uint32_t address) {
    return FormatDottedAddress(address);
}

bool Send(int socket, const Block &block) {
    return SocketSend(socket, block.data(), static_cast<int32_t>(block.size())) >= 0;
}

// Whether something answers on the port now, within the link's time-out.
bool Answers(uint32_t ip, uint16_t port, Timeout timeout) {
    int socket = kInvalidHandle;
    const bool connected = ConnectWithTimeout(socket, ip, port, timeout) == 1;
    CloseLinkSocket(socket);
    return connected;
}

// Has no message of its own: it shows whatever StatusText() holds after the send.
bool SendThroughPrinterLink(const Block &block, const PanelOutput &out) {
    const bool sent = SendToPrinter(block.data(), static_cast<int32_t>(block.size()));
    out.status(StatusText());
    return sent;
}

// Where a message goes: the status line, an information box, or both.
enum class Where { Status, Box, Both };

void Show(const PanelOutput &out, Where where, const std::u16string &text) {
    // Set even for Where::Box, so the shared status text then differs from what the window's
    // status line shows.
    SetStatusText(text);
    if (where != Where::Box) {
        out.status(text);
    }
    if (where != Where::Status) {
        out.box(text);
    }
}

// Puts the temporary address in place; false, after saying why, when nothing may be sent.
bool SwitchAdapter(const AdapterPlan &plan, Timeout timeout, const PanelOutput &out,
                   bool &addedByUs) {
    const AddressSwitchResult added = AddTemporaryAddress(plan.interfaceName, plan.temporaryAddress,
                                                          TemporaryAddressLifetime(timeout));
    // Stays false for AlreadyThere: the switch counts as successful, but the address belongs to
    // someone else and must not be removed afterwards.
    addedByUs = added == AddressSwitchResult::Done;
    const std::u16string program = Utf16(AddressSwitchProgram());
    switch (added) {
        case AddressSwitchResult::Done:
        case AddressSwitchResult::AlreadyThere:
            return true;
        case AddressSwitchResult::NotPermitted:
            Show(out, Where::Both,
                 Fill(Pick(kSwitchNotPermittedZh, kSwitchNotPermittedEn), {program}));
            return false;
        case AddressSwitchResult::HelperMissing:
            Show(out, Where::Both, Fill(Pick(kSwitchMissingZh, kSwitchMissingEn), {program}));
            return false;
        default:
            Show(out, Where::Both,
                 Fill(Pick(kSwitchFailedZh, kSwitchFailedEn),
                      {Utf16(plan.interfaceName), Dotted(plan.temporaryAddress)}));
            return false;
    }
}

}  // namespace

void SleepFor(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

// The first usable address is only a fallback: the loop goes on in case the default-route
// interface comes later in the list. Empty when no interface is usable.
std::optional<uint32_t> ChooseLocalAddress(const std::vector<Ipv4Interface> &interfaces,
                                           const std::string &defaultRouteInterface) {
    std::optional<uint32_t> first;
    for (const Ipv4Interface &item : interfaces) {
        // Checks the 127 network as well as the loopback flag, since such an address could not
        // reach a printer either way.
        if (!item.up || item.loopback || item.address == 0 || item.address >> 24 == kLoopbackNet) {
            continue;
        }
        if (!defaultRouteInterface.empty() && item.name == defaultRouteInterface) {
            return item.address;
        }
        if (!first) {
            first = item.address;
        }
    }
    return first;
}

std::optional<uint32_t> LocalAddress() {
    return ChooseLocalAddress(ListIpv4Interfaces(), DefaultRouteInterface());
}

// Direct wins over Switch: if an active adapter already shares the printer's subnet, nothing needs
// changing. The new address plays no part in that test, only in choosing the temporary one.
AdapterPlan PlanAdapterSwitch(const std::vector<Ipv4Interface> &interfaces, uint32_t localIp,
                              uint32_t printerIp, uint32_t newIp) {
    AdapterPlan plan;
    for (const Ipv4Interface &item : interfaces) {
        if (item.up && item.mask != 0 && (item.address & item.mask) == (printerIp & item.mask)) {
            plan.kind = AdapterPlan::Kind::Direct;
            return plan;
        }
    }
    // As the adapter search of the program goes through every adapter, the last one that
    // carries the local IP is the one changed.
    for (const Ipv4Interface &item : interfaces) {
        if (item.address == localIp) {
            plan.kind = AdapterPlan::Kind::Switch;
            plan.interfaceName = item.name;
        }
    }
    if (plan.kind == AdapterPlan::Kind::Switch) {
        plan.temporaryAddress = TemporaryAddressFor(printerIp, newIp);
    }
    return plan;
}

uint32_t TemporaryAddressFor(uint32_t printerIp, uint32_t newIp) {
    const uint32_t subnet = printerIp & 0xFFFFFF00;
    for (uint32_t host : {253u, 254u, 252u}) {
        const uint32_t candidate = subnet | host;
        if (candidate != printerIp && candidate != newIp) {
            return candidate;
        }
    }
    return subnet | 253u;
}

// Gives, in seconds, how long the temporary address must last to cover the whole procedure. A
// 3-second time-out makes one connection 3 * 3 + 1 = 10, the waits add 8, and the total is 8 + 20
// + 10 + 60 = 98.
uint32_t TemporaryAddressLifetime(Timeout timeout) {
    constexpr int64_t kAttempts = 3, kPausesBetweenAttempts = 1, kSendStall = 10, kMargin = 60;
    const int64_t microseconds =
        std::max<int64_t>(0, int64_t{timeout.seconds} * 1000000 + timeout.microseconds);
    // Rounds up to whole seconds, so 1.5 s counts as 2 and the lifetime never comes out short.
    const int64_t perAttempt = (microseconds + 999999) / 1000000;
    const int64_t connection = kAttempts * perAttempt + kPausesBetweenAttempts;
    const int64_t waits = (kWaitAfterSwitch + kWaitBeforeRestore).count() / 1000;
    // Two connections: the one that sends, and the check of the new address.
    const int64_t total = waits + 2 * connection + kSendStall + kMargin;
    return static_cast<uint32_t>(std::min<int64_t>(total, kLongestTemporaryLifetime));
}

void RunConnectionTest(uint32_t printerIp, const PanelOutput &out) {
    const LinkPorts ports = CloseSocketAndReadPorts();
    // The tested address becomes the link's printer address before the attempt and stays so even
    // if the attempt fails.
    ChangeLinkSettings([printerIp](LinkState &link) { link.printerIp = printerIp; });
    int socket = kInvalidHandle;
    const bool connected =
        ConnectWithTimeout(socket, printerIp, ports.printerPort, ports.timeout) == 1;
    if (connected) {
        // A print started meanwhile may have opened a connection of its own.
        KeepPrinterConnection(socket);
    }
    // Also independent of the test's result: the monitor follows the new address whenever the
    // default-IP flag is set.
    ChangeLinkSettings([printerIp](LinkState &link) {
        if (link.defaultMonitorIp) {
            link.monitorIp = printerIp;
        }
    });
    Show(out, Where::Both,
         connected ? Pick(kConnectTestOkZh, kConnectTestOkPt)
                   : Pick(kConnectTestFailedZh, kConnectTestFailedPt));
}

// Returns whether the command was sent, not whether the printer took the new address; that is only
// reported as text. The order matters: temporary address, pause, send, pause, check, removal.
bool RunSetNewIp(uint32_t localIp, uint32_t printerIp, uint32_t newIp, const PanelOutput &out) {
    const LinkPorts ports = CloseSocketAndReadPorts();
    if (ports.kind != PortKind::NET) {
        return SendThroughPrinterLink(SetIpThroughPrinterLinkCommand(newIp), out);
    }
    const AdapterPlan plan = PlanAdapterSwitch(ListIpv4Interfaces(), localIp, printerIp, newIp);
    if (plan.kind == AdapterPlan::Kind::NoAdapter) {
        Show(out, Where::Both, Pick(kLocalIpUnreadZh, kLocalIpUnreadEn));
        return false;
    }
    const bool switched = plan.kind == AdapterPlan::Kind::Switch;
    bool addedByUs = false;
    if (switched) {
        // Nothing has been sent or changed in the link settings yet, so leaving here needs no
        // clean-up.
        if (!SwitchAdapter(plan, ports.timeout, out, addedByUs)) {
            return false;
        }
        out.pause(kWaitAfterSwitch);
    }

    // Still the old address, because the printer listens there until it has handled the command.
    ChangeLinkSettings([printerIp](LinkState &link) { link.monitorIp = printerIp; });
    bool sent = false;
    std::u16string outcome;
    int socket = kInvalidHandle;
    if (ConnectWithTimeout(socket, printerIp, ports.monitorPort, ports.timeout) != 1) {
        // This one goes to a box alone; the status line keeps what it showed.
        outcome = Pick(kSetIpConnectFailedZh, kSetIpConnectFailedEn);
        Show(out, Where::Box, outcome);
    } else {
        sent = Send(socket, SetIpCommand(newIp));
        CloseLinkSocket(socket);
        // The panel learns the new address as soon as the send succeeds, without waiting for the
        // check below.
        if (sent) {
            out.printerIpChanged(newIp);
        }
        outcome =
            sent ? Pick(kSetIpDoneZh, kSetIpDoneEn) : Pick(kSetIpSendFailedZh, kSetIpSendFailedEn);
        Show(out, Where::Both, outcome);
    }

    // The printer is looked for at its new address while the temporary address still
    // reaches its subnet.
    std::u16string after;
    if (switched) {
        out.pause(kWaitBeforeRestore);
    }
    if (sent) {
        // The check uses the printer port, while the command itself went to the monitor port.
        after = Fill(Answers(newIp, ports.printerPort, ports.timeout)
                         ? Pick(kNewAddressAnswersZh, kNewAddressAnswersEn)
                         : Pick(kNewAddressSilentZh, kNewAddressSilentEn),
                     {Dotted(newIp)});
    }
    if (addedByUs && RemoveTemporaryAddress(plan.interfaceName, plan.temporaryAddress) !=
                         AddressSwitchResult::Done) {
        const std::u16string removal =
            Fill(Pick(kSwitchNotRemovedZh, kSwitchNotRemovedEn),
                 {Dotted(plan.temporaryAddress), Utf16(plan.interfaceName),
                  Utf16(std::to_string(TemporaryAddressLifetime(ports.timeout)))});
        after += after.empty() ? removal : u" " + removal;
    }
    if (!after.empty()) {
        // A new status text replaces the old one whole, so the outcome is repeated in front of the
        // later findings.
        Show(out, Where::Status, outcome + u" " + after);
    }
    return sent;
}

bool RunSetId(uint32_t printerIp, uint32_t id, const PanelOutput &out) {
    const LinkPorts ports = CloseSocketAndReadPorts();
    if (ports.kind != PortKind::NET) {
        return SendThroughPrinterLink(SetIdThroughPrinterLinkCommand(id), out);
    }
    int socket = kInvalidHandle;
    if (ConnectWithTimeout(socket, printerIp, ports.monitorPort, ports.timeout) != 1) {
        Show(out, Where::Status, Pick(kNetConnectFailedZh, kNetConnectFailedEn));
        return false;
    }
    // Changes only the shared status text; the window's line is updated once, with the result of
    // the send.
    SetStatusText(Pick(kNetConnectedZh, kNetConnectedEn));
    const bool sent = Send(socket, SetIdCommand(id));
    CloseLinkSocket(socket);
    Show(out, Where::Status,
         sent ? Pick(kNetSentZh, kNetSentEn) : Pick(kNetSendFailedZh, kNetSendFailedEn));
    return sent;
}

// The dotted form holds only digits and points, so narrowing it character by character loses
// nothing.
LaunchRequest PingRequest(uint32_t address) {
    const std::u16string dotted = Dotted(address);
    return {kPingProgram, {std::string(dotted.begin(), dotted.end())}};
}
