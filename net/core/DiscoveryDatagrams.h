#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "link/CommandBytes.h"

// The datagrams with which the automatic-IP window finds printers and gives them a new
// address: FIND asks every printer on the segment to answer, FOUND is a printer's answer,
// SAVE tells the printer with a given MAC address to take new addresses. They travel
// between UDP port 9000 on the computer and port 9000 on the printer; text is ASCII
// without a terminator.

inline constexpr uint16_t kDiscoveryPort = 9000;
// The TCP port every SAVE gives the printer, whatever port it reported.
inline constexpr uint16_t kSavedPrinterPort = 9100;

inline constexpr size_t kFindLength = 10;
inline constexpr size_t kFoundLength = 34;
inline constexpr size_t kSaveLength = 33;
// A receive takes at most this much; a longer datagram is cut and so never a FOUND.
inline constexpr size_t kDiscoveryReceiveSize = 256;

// One printer that answered, all bytes as they came in its FOUND.
struct DiscoveredPrinter {
    std::array<uint8_t, 4> ip{};       // first octet first
    std::array<uint8_t, 4> mask{};     // first octet first
    std::array<uint8_t, 6> mac{};      // first byte first
    std::array<uint8_t, 4> gateway{};  // first octet first
    std::array<uint8_t, 2> port{};     // the printer's TCP port, low byte first
    uint8_t dhcp = 0;                  // 1: the printer takes its address by DHCP

    // Addresses with the first octet most significant, as the address fields hold them.
    uint32_t Ip() const;
    uint32_t Mask() const;
    uint32_t Gateway() const;
    uint16_t Port() const;
};

// "QV0001FIND".
Block BuildFind();

// A FOUND is exactly 34 bytes beginning "QV0001FOUND" in any letter case; anything else
// gives nothing. Reads no byte outside the datagram.
std::optional<DiscoveredPrinter> ParseFound(std::span<const uint8_t> datagram);

// "QV0001SAVE", the MAC address, two zero bytes, IP, mask, gateway (first octet first),
// port 9100 low byte first (8C 23) and the DHCP flag: 33 bytes.
Block BuildSave(const std::array<uint8_t, 6> &mac, uint32_t ip, uint32_t mask, uint32_t gateway,
                bool dhcp);

// "00-1A-2B-3C-4D-5E": six upper-case hexadecimal pairs joined by hyphens.
std::string MacText(const std::array<uint8_t, 6> &mac);
