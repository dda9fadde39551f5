// libFuzzer target: any datagram is a FOUND exactly when it has 34 bytes and begins
// "QV0001FOUND" in any letter case, and then every field is the bytes at its place.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "net/core/DiscoveryDatagrams.h"

namespace {

bool TagMatches(const uint8_t *data) {
    constexpr std::string_view tag = "QV0001FOUND";
    for (size_t i = 0; i < tag.size(); ++i) {
        const bool letter = std::isalpha(static_cast<unsigned char>(tag[i])) != 0;
        if (data[i] != static_cast<uint8_t>(tag[i]) &&
            !(letter && data[i] == static_cast<uint8_t>(std::tolower(tag[i])))) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto printer = ParseFound({data, size});
    const bool isFound = size == kFoundLength && TagMatches(data);
    if (printer.has_value() != isFound) {
        __builtin_trap();
    }
    if (!printer) {
        return 0;
    }
    if (std::memcmp(printer->mac.data(), data + 11, 6) != 0 ||
        std::memcmp(printer->ip.data(), data + 19, 4) != 0 ||
        std::memcmp(printer->mask.data(), data + 23, 4) != 0 ||
        std::memcmp(printer->gateway.data(), data + 27, 4) != 0 ||
        printer->Port() != (data[31] | data[32] << 8) || printer->dhcp != data[33]) {
        __builtin_trap();
    }
    if (MacText(printer->mac).size() != 17) {
        __builtin_trap();
    }
    return 0;
}
