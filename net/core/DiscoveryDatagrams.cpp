/*
 * Builds and reads the fixed-layout discovery datagrams. ParseFound checks length and tag once,
 * then cuts the fields out at fixed offsets and keeps them as raw bytes; the DiscoveredPrinter
 * getters turn these into numbers on demand. BuildSave goes the other way, appending its fields in
 * wire order, so the order of its calls is the layout.
 */
#include "net/core/DiscoveryDatagrams.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view kFindTag = "QV0001FIND";
constexpr std::string_view kFoundTag = "QV0001FOUND";
constexpr std::string_view kSaveTag = "QV0001SAVE";

// Offsets in FOUND; bytes 17 and 18 carry nothing the window keeps.
constexpr size_t kFoundMac = 11;
constexpr size_t kFoundIp = 19;
constexpr size_t kFoundMask = 23;
constexpr size_t kFoundGateway = 27;
constexpr size_t kFoundPort = 31;
constexpr size_t kFoundDhcp = 33;

// Only ASCII letters change, whatever the locale; other bytes pass through and simply fail to
// match the tag.
char Upper(uint8_t byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A')
                                      : static_cast<char>(byte);
}

template <size_t N>
std::array<uint8_t, N> Take(std::span<const uint8_t> datagram, size_t offset) {
    // The offset plus N must lie within the datagram; nothing is checked here, and ParseFound's
    // exact length test is what guarantees it.
    std::array<uint8_t, N> out{};
    std::copy_n(datagram.subspan(offset, N).begin(), N, out.begin());
    return out;
}

// Octets 192, 168, 1, 10 give 0xC0A8010A, independent of the computer's own byte order.
uint32_t FirstOctetFirst(const std::array<uint8_t, 4> &octets) {
    return uint32_t{octets[0]} << 24 | uint32_t{octets[1]} << 16 | uint32_t{octets[2]} << 8 |
           octets[3];
}

void AppendAddress(Block &block, uint32_t address) {
    Append(block, {static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                   static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)});
}

}  // namespace

uint32_t DiscoveredPrinter::Ip() const {
    return FirstOctetFirst(ip);
}
uint32_t DiscoveredPrinter::Mask() const {
    return FirstOctetFirst(mask);
}
uint32_t DiscoveredPrinter::Gateway() const {
    return FirstOctetFirst(gateway);
}
uint16_t DiscoveredPrinter::Port() const {
    // Unlike the addresses, the port comes low byte first: 8C 23 is 0x238C, 9100.
    return static_cast<uint16_t>(port[0] | port[1] << 8);
}

Block BuildFind() {
    return Block(kFindTag.begin(), kFindTag.end());
}

std::optional<DiscoveredPrinter> ParseFound(std::span<const uint8_t> datagram) {
    // The length must be tested first, because the comparison reads eleven bytes of the datagram
    // without a bound of its own.
    if (datagram.size() != kFoundLength ||
        !std::equal(kFoundTag.begin(), kFoundTag.end(), datagram.begin(),
                    [](char tag, uint8_t byte) { return tag == Upper(byte); })) {
        return std::nullopt;
    }
    DiscoveredPrinter printer;
    printer.mac = Take<6>(datagram, kFoundMac);
    printer.ip = Take<4>(datagram, kFoundIp);
    printer.mask = Take<4>(datagram, kFoundMask);
    printer.gateway = Take<4>(datagram, kFoundGateway);
    printer.port = Take<2>(datagram, kFoundPort);
    printer.dhcp = datagram[kFoundDhcp];
    return printer;
}

Block BuildSave(const std::array<uint8_t, 6> &mac, uint32_t ip, uint32_t mask, uint32_t gateway,
                bool dhcp) {
    Block block;
    Append(block, kSaveTag);
    block.insert(block.end(), mac.begin(), mac.end());
    // Two bytes that no control or record supplies; the printer is sent zeros.
    Append(block, {0x00, 0x00});
    AppendAddress(block, ip);
    AppendAddress(block, mask);
    AppendAddress(block, gateway);
    const LowHighBytes port = LowHigh(kSavedPrinterPort);
    Append(block, {port.low, port.high});
    // The last byte completes the length: 10 for the tag, 6 MAC, 2 zeros, 12 for three addresses,
    // 2 port and 1 flag make 33.
    block.push_back(dhcp ? 1 : 0);
    return block;
}

std::string MacText(const std::array<uint8_t, 6> &mac) {
    // Seventeen characters and the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}
