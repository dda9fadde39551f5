/*
 * Builds the byte blocks that set the printer's network parameters; sending them is left to the
 * caller. Each block starts with the vendor prefix and a function byte from VendorBlock, then gets
 * its addresses and texts appended in a fixed order. Blocks holding text of variable length pass
 * through FitArea last, so the limit covers the whole command and not the text alone.
 */
#include "net/core/NetCommands.h"

#include "link/Conversions.h"

namespace {

constexpr uint8_t kFunctionSetIp = 0x22;
constexpr uint8_t kFunctionSetMask = 0xB0;
constexpr uint8_t kFunctionSetGateway = 0xB1;
constexpr uint8_t kFunctionSetAddresses = 0xB2;
constexpr uint8_t kFunctionSetWifi = 0xB3;
constexpr uint8_t kFunctionSetEverything = 0xB4;
constexpr uint8_t kFunctionModule = 0x00;
constexpr uint8_t kFunctionSetId = 0x33;
// Over the printer link the address and the ID go as named settings of function 91:
// 00 "IP" address, and 00 "ID" 00 77 ID.
constexpr uint8_t kFunctionNamedSetting = 0x91;
constexpr uint8_t kNamedIp[] = {0x00, 'I', 'P'};
constexpr uint8_t kNamedId[] = {0x00, 'I', 'D', 0x00, 0x77};
// After the module function byte: 00 01 AA, then the command between double quotes.
constexpr uint8_t kModuleCommand[] = {0x00, 0x01, 0xAA};
// Equal in value to kFunctionSetIp, but here it is the ASCII double quote around the command text.
constexpr uint8_t kQuote = 0x22;
constexpr size_t kShortestAtCommand = 3;

// Tests UTF-16 units against a fixed list, so the result does not depend on the locale. No-break
// and ideographic spaces count too, which matters for text pasted or typed with a Chinese input
// method.
bool IsWhiteSpace(char16_t c) {
    return (c >= u'\t' && c <= u'\r') || c == u' ' || c == u'\u0085' || c == u'\u00A0' ||
           c == u'\u1680' || (c >= u'\u2000' && c <= u'\u200A') || c == u'\u2028' ||
           c == u'\u2029' || c == u'\u202F' || c == u'\u205F' || c == u'\u3000';
}

// Returns a view into the caller's text, valid only as long as that text is. Input of white space
// alone becomes empty.
std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsWhiteSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Shifts the octets out from the top, whatever the machine's byte order: 0xC0A87B64 goes out as C0
// A8 7B 64, which is 192.168.123.100.
void AppendAddress(Block &block, uint32_t address) {
    Append(block, {static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                   static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)});
}

// Each text ends at its NUL, so an empty key still adds one byte, and neither text may contain a
// NUL itself.
void AppendWifi(Block &block, uint8_t securityType, std::string_view ssid, std::string_view key) {
    block.push_back(securityType);
    Append(block, ssid);
    block.push_back(NUL);
    Append(block, key);
    block.push_back(NUL);
}

Block AddressCommand(uint8_t function, uint32_t address) {
    Block block = VendorBlock(function);
    AppendAddress(block, address);
    return block;
}

// A block of exactly 1024 bytes still passes. The Wi-Fi command spends 7 bytes on prefix,
// function, type and two NULs, which leaves 1017 for name and key together.
std::optional<Block> FitArea(Block block) {
    if (block.size() > kNetCommandAreaSize) {
        return std::nullopt;
    }
    return block;
}

}  // namespace

Block SetIpCommand(uint32_t ip) {
    return AddressCommand(kFunctionSetIp, ip);
}
Block SetMaskCommand(uint32_t mask) {
    return AddressCommand(kFunctionSetMask, mask);
}
Block SetGatewayCommand(uint32_t gateway) {
    return AddressCommand(kFunctionSetGateway, gateway);
}

Block SetIpThroughPrinterLinkCommand(uint32_t ip) {
    Block block = VendorBlock(kFunctionNamedSetting);
    block.insert(block.end(), std::begin(kNamedIp), std::end(kNamedIp));
    AppendAddress(block, ip);
    return block;
}

// Unlike the address commands, this one carries a NUL after the four bytes.
Block SetIdCommand(uint32_t id) {
    Block block = AddressCommand(kFunctionSetId, id);
    block.push_back(NUL);
    return block;
}

Block SetIdThroughPrinterLinkCommand(uint32_t id) {
    Block block = VendorBlock(kFunctionNamedSetting);
    block.insert(block.end(), std::begin(kNamedId), std::end(kNamedId));
    AppendAddress(block, id);
    return block;
}

Block SetAllAddressesCommand(uint32_t ip, uint32_t mask, uint32_t gateway) {
    Block block = VendorBlock(kFunctionSetAddresses);
    AppendAddress(block, ip);
    AppendAddress(block, mask);
    AppendAddress(block, gateway);
    return block;
}

std::optional<Block> SetWifiCommand(uint8_t securityType, std::string_view ssid,
                                    std::string_view key) {
    Block block = VendorBlock(kFunctionSetWifi);
    AppendWifi(block, securityType, ssid, key);
    return FitArea(std::move(block));
}

// The three addresses take 12 bytes more than the Wi-Fi command alone, so name and key share 1005
// bytes here.
std::optional<Block> SetEverythingCommand(uint32_t ip, uint32_t mask, uint32_t gateway,
                                          uint8_t securityType, std::string_view ssid,
                                          std::string_view key) {
    Block block = VendorBlock(kFunctionSetEverything);
    AppendAddress(block, ip);
    AppendAddress(block, mask);
    AppendAddress(block, gateway);
    AppendWifi(block, securityType, ssid, key);
    return FitArea(std::move(block));
}

AtCommandResult BuildAtCommand(std::u16string_view typed) {
    const std::u16string_view text = Trimmed(typed);
    // Counts UTF-16 units after trimming, so " AT " is refused with two, while "AT+" passes.
    if (text.size() < kShortestAtCommand) {
        return {{}, AtCommandRefusal::TooShort};
    }
    Block block = VendorBlock(kFunctionModule);
    block.insert(block.end(), std::begin(kModuleCommand), std::end(kModuleCommand));
    block.push_back(kQuote);
    // Converted before the size check because the area is measured in bytes, and a character may
    // take more than one in the code page. Nine bytes surround the text, leaving it 1015.
    Append(block, ToCodePage(text, kAnsiCodePage));
    block.push_back(kQuote);
    std::optional<Block> fitted = FitArea(std::move(block));
    if (!fitted) {
        return {{}, AtCommandRefusal::TooLong};
    }
    return {std::move(*fitted), AtCommandRefusal::None};
}
