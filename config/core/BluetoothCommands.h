#pragma once

#include <optional>
#include <string>

#include "link/CommandBytes.h"

// The pass-through block that carries text commands to the printer's Bluetooth module.

// Texts are bytes in the ANSI code page; each is used up to its first zero byte.
struct BluetoothRequest {
    bool includeName = true;
    std::string name;
    bool includePin = true;
    std::string pin;
    bool includeUserCommand = false;
    std::string userCommand;
};

// The module's commands must fit the printer's 1024-byte pass-through area.
inline constexpr size_t kBluetoothAreaSize = 1024;

// 1F 1B 1F 62 74 73 0D 0A "AT+NAME" [name] [0D 0A "AT+PIN" pin] [user command]
// 0D 0A 0D 0A 00 00; nothing when the texts do not fit the area.
std::optional<Block> BluetoothCommand(const BluetoothRequest &request);
