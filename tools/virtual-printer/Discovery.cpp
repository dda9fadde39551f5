/*
 * Decodes the datagrams of the discovery port and builds the answers, without touching a socket
 * itself. HandleDatagram tells the kinds apart by length and tag, then either has BuildFound
 * describe the identity as it stands or writes the fields of a SAVE into it. The caller gets
 * reply, log line and change flag back in one DatagramOutcome, and AnswerByBroadcast tells it
 * separately how an asker is to be reached.
 */
#include "tools/virtual-printer/Discovery.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "tools/virtual-printer/Bytes.h"

namespace vprinter {

namespace {

constexpr std::string_view kFindTag = "QV0001FIND";
constexpr std::string_view kFoundTag = "QV0001FOUND";
constexpr std::string_view kSaveTag = "QV0001SAVE";

// Offsets of the SAVE body; bytes 16 and 17 carry nothing the printer uses.
constexpr size_t kSaveMac = 10;
constexpr size_t kSaveIp = 18;
constexpr size_t kSaveMask = 22;
constexpr size_t kSaveGateway = 26;
// The last byte of a SAVE, index 32 of its 33.
constexpr size_t kSaveDhcp = 32;

template <size_t N>
void Append(std::vector<uint8_t> &out, const std::array<uint8_t, N> &bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The caller checks the length first: nothing here stops a read past the end of datagram.
template <size_t N>
std::array<uint8_t, N> Take(std::span<const uint8_t> datagram, size_t offset) {
    std::array<uint8_t, N> out{};
    std::copy_n(datagram.begin() + static_cast<ptrdiff_t>(offset), N, out.begin());
    return out;
}

std::string Dotted(const std::array<uint8_t, 4> &a) {
    // The longest address, four numbers of three digits, takes 15 characters and the closing zero.
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    return text;
}

std::string MacText(const std::array<uint8_t, 6> &m) {
    char text[20];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", m[0], m[1], m[2], m[3], m[4],
                  m[5]);
    return text;
}

}  // namespace

// The tag's 11 bytes, MAC 6, filler 2, three addresses of 4, port 2 and flag 1 make the 34 of
// kFoundLength.
std::vector<uint8_t> BuildFound(const NetworkIdentity &identity) {
    std::vector<uint8_t> out(kFoundTag.begin(), kFoundTag.end());
    Append(out, identity.mac);
    out.push_back(0x00);  // two bytes that the program does not read
    out.push_back(0x00);
    Append(out, identity.ip);
    Append(out, identity.mask);
    Append(out, identity.gateway);
    Append(out, LowHigh(identity.tcpPort));
    out.push_back(identity.dhcp ? 1 : 0);
    return out;
}

DatagramOutcome HandleDatagram(NetworkIdentity &identity, std::span<const uint8_t> datagram) {
    DatagramOutcome outcome;
    const std::string_view text = AsText(datagram);
    if (datagram.size() == kFindLength && text == kFindTag) {
        outcome.kind = DatagramKind::Find;
        outcome.reply = BuildFound(identity);
        outcome.meaning = "FIND: answered FOUND " + MacText(identity.mac) + " " +
                          Dotted(identity.ip) + " port " + std::to_string(identity.tcpPort);
        return outcome;
    }
    // The exact length is what makes the fixed offsets below readable, up to index 32.
    if (datagram.size() == kSaveLength && text.substr(0, kSaveTag.size()) == kSaveTag) {
        const auto mac = Take<6>(datagram, kSaveMac);
        if (mac != identity.mac) {
            outcome.meaning = "SAVE for " + MacText(mac) + ": another printer, ignored";
            return outcome;
        }
        outcome.kind = DatagramKind::Save;
        identity.ip = Take<4>(datagram, kSaveIp);
        identity.mask = Take<4>(datagram, kSaveMask);
        identity.gateway = Take<4>(datagram, kSaveGateway);
        identity.dhcp = datagram[kSaveDhcp] != 0;
        // Set for every SAVE that matches the MAC, even one that repeats the values already held.
        outcome.identityChanged = true;
        outcome.meaning = "SAVE: IP " + Dotted(identity.ip) + ", mask " + Dotted(identity.mask) +
                          ", gateway " + Dotted(identity.gateway) +
                          (identity.dhcp ? ", DHCP" : ", fixed address");
        return outcome;
    }
    outcome.meaning = "datagram of " + std::to_string(datagram.size()) + " bytes: ignored";
    return outcome;
}

bool AnswerByBroadcast(const NetworkIdentity &identity, uint32_t asker) {
    auto hostOrder = [](const std::array<uint8_t, 4> &a) {
        // Each byte is widened to unsigned before its shift, so a first byte of 128 or more does
        // not run into the sign of an int.
        return uint32_t{a[0]} << 24 | uint32_t{a[1]} << 16 | uint32_t{a[2]} << 8 | a[3];
    };
    const uint32_t mask = hostOrder(identity.mask);
    const bool loopback = asker >> 24 == 127;
    return !loopback && (asker & mask) != (hostOrder(identity.ip) & mask);
}

}  // namespace vprinter
