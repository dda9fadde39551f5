/*
 * Assembles the Bluetooth pass-through block piece by piece and measures it only once complete, so
 * the limit covers the framing as well as the texts.
 */
#include "config/core/BluetoothCommands.h"

#include <algorithm>

namespace {

// "bts": the printer hands what follows to its Bluetooth module.
constexpr uint8_t kFunctionPassThrough = 'b';
constexpr std::string_view kPassThroughRest = "ts";

std::string_view UpToZero(const std::string &text) {
    // Without a zero byte find returns npos, and min then selects the whole text.
    return std::string_view(text.data(), std::min(text.find('\0'), text.size()));
}

}  // namespace

std::optional<Block> BluetoothCommand(const BluetoothRequest &request) {
    Block block = VendorBlock(kFunctionPassThrough);
    Append(block, kPassThroughRest);
    Append(block, {CR, LF});
    Append(block, "AT+NAME");
    if (request.includeName) {
        Append(block, UpToZero(request.name));
    }
    if (request.includePin) {
        Append(block, {CR, LF});
        Append(block, "AT+PIN");
        Append(block, UpToZero(request.pin));
    }
    // No line break is added before the user command; it continues the preceding line unless it
    // brings its own.
    if (request.includeUserCommand) {
        Append(block, UpToZero(request.userCommand));
    }
    Append(block, {CR, LF, CR, LF, NUL, NUL});
    if (block.size() > kBluetoothAreaSize) {
        return std::nullopt;
    }
    return block;
}
