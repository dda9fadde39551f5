/*
 * Builds the command for one paper-saving function; position 3 of a compression, for example, goes
 * out as 75 (0x4B).
 */
#include "config/core/PaperSavingCommands.h"

namespace {
constexpr uint8_t kFunctionPaperSaving = 0x00;
constexpr int kPercentStep = 25;
}  // namespace

Block PaperSavingCommand(PaperSaving function, int position) {
    const int value = function == PaperSaving::TopBlankRemoval ? position : position * kPercentStep;
    return VendorBlock(kFunctionPaperSaving,
                       {LF, static_cast<uint8_t>(function), static_cast<uint8_t>(value)});
}
