#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The dialogs' reading of a number typed into an edit box: blanks around it, an optional
// sign and decimal digits, nothing else; a value beyond 32 bits is no integer either.
std::optional<int32_t> ParseDialogInt(std::u16string_view text);

// The leading decimal digits of a text (0 when there are none), as a list line such as
// "936 (GBK)" is read.
int32_t LeadingDecimal(std::u16string_view text);
