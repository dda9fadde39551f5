#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "link/CommandBytes.h"

// The printer's own network and Wi-Fi parameters, stored through the current link.
// Addresses are IPv4 with the first octet most significant; texts are bytes in the ANSI
// code page.

// Each command is built in the printer's 1024-byte command area.
inline constexpr size_t kNetCommandAreaSize = 1024;

// The security types of the Wi-Fi list, in its order: the position is what the printer
// receives, and FF when the list has no selection.
inline constexpr std::u16string_view kSecurityTypes[] = {u"NULL",
                                                         u"WEP64",
                                                         u"WEP128",
                                                         u"WPA_AES_PSK",
                                                         u"WPA_TKIP_PSK",
                                                         u"WPA_TKIP_AES_PSK",
                                                         u"WPA2_AES_PSK",
                                                         u"WPA2_TKIP",
                                                         u"WPA2_TKIP_AES_PSK",
                                                         u"WPA_WPA2_MixedMode"};
inline constexpr int kSecurityTypeCount = 10;
inline constexpr uint8_t kNoSecurityType = 0xFF;

// Refusals, Chinese first, English second (chosen with Pick()); %1 is the area's size.
inline constexpr char16_t kAtCommandTooShort[] = u"input cmd is too short!";
inline constexpr char16_t kNetTextTooLongZh[] =
    u"输入的内容太长，超过打印机命令区的 %1 字节，未发送！";
inline constexpr char16_t kNetTextTooLongEn[] =
    u"The text is too long for the printer's %1-byte command area; nothing was sent.";

Block SetIpCommand(uint32_t ip);            // 1F 1B 1F 22 a b c d
Block SetMaskCommand(uint32_t mask);        // 1F 1B 1F B0 a b c d
Block SetGatewayCommand(uint32_t gateway);  // 1F 1B 1F B1 a b c d
// 1F 1B 1F B2, IP, mask, gateway.
Block SetAllAddressesCommand(uint32_t ip, uint32_t mask, uint32_t gateway);

// The main window's network panel: a new IP address or ID over a link other than the
// network (through SendToPrinter), and the ID over the printer's port 4000.
Block SetIpThroughPrinterLinkCommand(uint32_t ip);  // 1F 1B 1F 91 00 49 50 a b c d
Block SetIdCommand(uint32_t id);                    // 1F 1B 1F 33 a b c d 00
Block SetIdThroughPrinterLinkCommand(uint32_t id);  // 1F 1B 1F 91 00 49 44 00 77 a b c d

// 1F 1B 1F B3 type ssid 00 key 00; nothing when it would not fit the area.
std::optional<Block> SetWifiCommand(uint8_t securityType, std::string_view ssid,
                                    std::string_view key);
// 1F 1B 1F B4, IP, mask, gateway, type ssid 00 key 00; nothing when it would not fit.
std::optional<Block> SetEverythingCommand(uint32_t ip, uint32_t mask, uint32_t gateway,
                                          uint8_t securityType, std::string_view ssid,
                                          std::string_view key);

// A raw AT command for the Wi-Fi module, as typed: white space at both ends is removed,
// the rest needs at least three characters and goes out in the ANSI code page as
// 1F 1B 1F 00 00 01 AA 22 text 22.
enum class AtCommandRefusal { None, TooShort, TooLong };
struct AtCommandResult {
    Block block;  // empty when refused
    AtCommandRefusal refusal = AtCommandRefusal::None;
};
AtCommandResult BuildAtCommand(std::u16string_view typed);
