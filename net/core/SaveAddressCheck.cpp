/*
 * Judges the address, mask and gateway meant for a printer and words the reason when they are
 * refused. The check returns the first rule broken, so one refusal is reported even when several
 * apply. The text function takes that result with the same three addresses and puts the offending
 * one into the message. Nothing is kept between calls.
 */
#include "net/core/SaveAddressCheck.h"

#include <bit>

#include "link/StatusText.h"

namespace {

constexpr uint32_t kLimitedBroadcast = 0xFFFFFFFF;

bool IsContiguous(uint32_t mask) {
    return mask != 0 && std::countl_one(mask) + std::countr_zero(mask) == 32;
}

// The host part of a /31 or /32 has no broadcast address.
bool IsSubnetBroadcast(uint32_t ip, uint32_t mask) {
    return std::countl_one(mask) < 31 && (ip | mask) == kLimitedBroadcast;
}

// Replaces "%1", "%2", ... in turn by the texts given.
std::u16string Fill(std::u16string text, std::initializer_list<std::u16string> values) {
    // The marker advances even when a placeholder is absent, so values keep their numbers. Only
    // the first occurrence of each is replaced, and a single digit allows nine values.
    char16_t marker = u'1';
    for (const std::u16string &value : values) {
        const std::u16string placeholder = {u'%', marker++};
        if (const size_t at = text.find(placeholder); at != std::u16string::npos) {
            text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

}  // namespace

SaveRefusal CheckSaveAddresses(uint32_t ip, uint32_t mask, uint32_t gateway) {
    if (ip == 0) {
        return SaveRefusal::UnspecifiedIp;
    }
    if (ip >> 24 == 127) {
        return SaveRefusal::LoopbackIp;
    }
    // The top four bits 1110 cover first octets 224 to 239; 255 has 1111 and goes on to the next
    // test.
    if (ip >> 28 == 0xE) {
        return SaveRefusal::MulticastIp;
    }
    // Tested before the mask, so this address is reported as broadcast even when the mask is
    // invalid too.
    if (ip == kLimitedBroadcast) {
        return SaveRefusal::BroadcastIp;
    }
    if (!IsContiguous(mask)) {
        return SaveRefusal::MaskNotContiguous;
    }
    if (IsSubnetBroadcast(ip, mask)) {
        return SaveRefusal::BroadcastIp;
    }
    if ((gateway & mask) != (ip & mask)) {
        return SaveRefusal::GatewayOutsideSubnet;
    }
    return SaveRefusal::None;
}

std::u16string DottedAddress(uint32_t address) {
    std::u16string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        for (char c : std::to_string((address >> shift) & 0xFF)) {
            text.push_back(static_cast<char16_t>(c));
        }
        if (shift > 0) {
            text.push_back(u'.');
        }
    }
    return text;
}

std::u16string SaveRefusalText(SaveRefusal refusal, uint32_t ip, uint32_t mask, uint32_t gateway) {
    const std::u16string subnet = DottedAddress(ip & mask) + u"/" + DottedAddress(mask);
    switch (refusal) {
        case SaveRefusal::None:
            return {};
        case SaveRefusal::UnspecifiedIp:
            return Pick(u"IP地址0.0.0.0不能设给打印机（设了之后打印机就无法再访问），未发送！",
                        u"The IP address 0.0.0.0 cannot be given to a printer (it could not be "
                        u"reached any more); nothing was sent!");
        case SaveRefusal::LoopbackIp:
            return Fill(Pick(u"%1是环回地址，不能设给打印机，未发送！",
                             u"%1 is a loopback address and cannot be given to a printer; "
                             u"nothing was sent!"),
                        {DottedAddress(ip)});
        case SaveRefusal::MulticastIp:
            return Fill(Pick(u"%1是组播地址，不能设给打印机，未发送！",
                             u"%1 is a multicast address and cannot be given to a printer; "
                             u"nothing was sent!"),
                        {DottedAddress(ip)});
        case SaveRefusal::BroadcastIp:
            return Fill(Pick(u"%1是广播地址，不能设给打印机，未发送！",
                             u"%1 is a broadcast address and cannot be given to a printer; "
                             u"nothing was sent!"),
                        {DottedAddress(ip)});
        case SaveRefusal::MaskNotContiguous:
            return Fill(Pick(u"子网掩码%1无效（前面须是连续的1，后面是0），未发送！",
                             u"The subnet mask %1 is not a valid mask (its ones must come first, "
                             u"without a gap); nothing was sent!"),
                        {DottedAddress(mask)});
        case SaveRefusal::GatewayOutsideSubnet:
            return Fill(Pick(u"网关%1不在打印机的子网%2内，未发送！",
                             u"The gateway %1 is not in the printer's subnet %2; nothing was "
                             u"sent!"),
                        {DottedAddress(gateway), subnet});
    }
    // Reached only by a value outside the enumeration; having no default case lets the compiler
    // warn about a new reason without a text.
    return {};
}
