#pragma once

#include <string>
#include <string_view>

namespace vprinter {

// A text as the job log shows it: in double quotes, UTF-8, with control characters as
// \xNN and a double quote or backslash after a backslash.
std::string Quoted(std::string_view utf8);
void AppendQuoted(std::string &out, std::string_view utf8);

}  // namespace vprinter
