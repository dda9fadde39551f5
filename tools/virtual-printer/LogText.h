#pragma once

#include <string>
#include <string_view>

namespace vprinter {

// A text as the job log shows it: in double quotes, UTF-8, with control characters as
// \xNN and a double quote or backslash after a backslash.
std::string Quoted(std::string_view utf8);
void AppendQuoted(std::string &out, std::string_view utf8);
// The same from UTF-16; a lone surrogate shows as U+FFFD.
void AppendQuoted(std::string &out, std::u16string_view text);

}  // namespace vprinter
