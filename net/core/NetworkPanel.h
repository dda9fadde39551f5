#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/LinkState.h"
#include "platform/NetworkInterfaces.h"
#include "platform/ProcessLaunch.h"

// The main window's network panel without its window: the computer's own address, the
// connection test, Set New IP with the adapter switch, and Set ID. Each step may wait for
// seconds and is run off the window thread; it reports through PanelOutput, and leaves
// its last message in StatusText as well. Addresses in host order.

// The local-IP field: the first non-loopback IPv4 address of an interface that is up,
// those of the interface carrying the default route first; nothing when there is none.
std::optional<uint32_t> ChooseLocalAddress(const std::vector<Ipv4Interface> &interfaces,
                                           const std::string &defaultRouteInterface);
// The same for this computer, read without privilege.
std::optional<uint32_t> LocalAddress();

// How Set New IP reaches the printer: directly, when an interface that is up holds the
// printer in its subnet (by its own mask); otherwise through a temporary address in the
// printer's /24 on the interface that carries the local IP; not at all when no interface
// carries it.
struct AdapterPlan {
    enum class Kind { Direct, Switch, NoAdapter };
    Kind kind = Kind::NoAdapter;
    std::string interfaceName;
    uint32_t temporaryAddress = 0;
};
AdapterPlan PlanAdapterSwitch(const std::vector<Ipv4Interface> &interfaces, uint32_t localIp,
                              uint32_t printerIp, uint32_t newIp);
// p1.p2.p3.253 of the printer's address, or .254 or .252 when the printer or its new
// address is .253, so that the computer never takes the address it wants to reach.
uint32_t TemporaryAddressFor(uint32_t printerIp, uint32_t newIp);
// Long enough for every wait and connection of one Set New IP with this time-out, so that
// the kernel removes the address only when the program died before removing it.
uint32_t TemporaryAddressLifetime(Timeout timeout);

struct PanelOutput {
    // The text goes into an information box.
    std::function<void(const std::u16string &text)> box;
    // The text goes into the status line only.
    std::function<void(const std::u16string &text)> status;
    // Field 1011 (the printer IP) takes this address.
    std::function<void(uint32_t address)> printerIpChanged;
    // The fixed waits of Set New IP.
    std::function<void(std::chrono::milliseconds)> pause;
};
// Sleeps for the time asked.
void SleepFor(std::chrono::milliseconds time);

// 1015: connects to printerIp port 9100 and keeps the connection in LinkState.
void RunConnectionTest(uint32_t printerIp, const PanelOutput &out);
// 1016: on the network through port 4000 of the printer, with the adapter switch when
// needed; on every other link through SendToPrinter. Whether the command went out.
bool RunSetNewIp(uint32_t localIp, uint32_t printerIp, uint32_t newIp, const PanelOutput &out);
// 1017: the same two ways, without an adapter switch.
bool RunSetId(uint32_t printerIp, uint32_t id, const PanelOutput &out);

// 1018: the system's ping with the address alone, which pings until it is stopped.
LaunchRequest PingRequest(uint32_t address);
