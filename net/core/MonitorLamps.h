#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "link/CommandBytes.h"

// The ten lamps of the network status monitor and how the printer's status word lights
// them. Lamps by number: 0 recoverable error, 1 unrecoverable error, 2 busy, 3 paper near
// end, 4 cash drawer, 5 paper feed, 6 cutter, 7 cover open, 8 paper out, 9 online.

inline constexpr size_t kLampCount = 10;
inline constexpr size_t kDrawerLamp = 4;
inline constexpr size_t kPaperOutLamp = 8;
inline constexpr size_t kOnlineLamp = 9;

enum class LampPicture : uint8_t {
    Red,    // condition present
    Green,  // normal
    Black,  // no information
};

// What one painting step does to each lamp; a lamp without a picture is left as it is.
using LampPaint = std::array<std::optional<LampPicture>, kLampCount>;

// The status request sent each cycle on the monitor socket: 1B 76 00.
inline constexpr std::array<uint8_t, 3> kStatusRequest = {ESC, 0x76, 0x00};
// At most this much of a reply is taken.
inline constexpr size_t kStatusReplyLimit = 20;

// The first four reply bytes, the first most significant; missing bytes count as zero
// and bytes after the fourth are ignored.
uint32_t StatusWord(std::span<const uint8_t> reply);

// Only the lamps whose bits are set in the word: red for a condition, lamp 4 green while
// its bit is set.
LampPaint StatusMapping(uint32_t status);
// A reply's painting: every lamp green, lamp 4 red, then the status mapping over them.
LampPaint ReplyPaint(uint32_t status);
LampPaint AllLamps(LampPicture picture);
LampPaint OneLamp(size_t lamp, LampPicture picture);
// The printer is gone: lamps 0 to 8 black (nothing is known of them), lamp 9 red.
LampPaint LostConnectionPaint();
