#pragma once

#include <cstdint>

// The black mark window's mode: 0 for the 80 mm printers, 1 for the P76 printers (which
// count 0.176 mm a unit).
enum class BlackMarkMode : int { Standard = 0, P76 = 1 };

// 0: offset measured in the paper-feed direction; 1: against it.
enum class MarkDirection : uint8_t { Feed = 0, Reverse = 1 };
