#pragma once

#include "link/CommandBytes.h"

// The printer's paper-saving functions, each switched by its own 7-byte command.
enum class PaperSaving : uint8_t {
    TopBlankRemoval = 0x00,       // position 0 off, 1 on
    BlankLineCompression = 0x01,  // positions 0 to 3: 0, 25, 50, 75 percent
    LineSpacingCompression = 0x02,
    BarcodeHeightCompression = 0x03,
};

// 1F 1B 1F 00 0A f v: v is the position for the top blank removal and the percentage
// (position x 25) for the compressions.
Block PaperSavingCommand(PaperSaving function, int position);
