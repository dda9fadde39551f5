#pragma once

#include <string>
#include <string_view>

namespace vprinter {

// Writes bytes as the file at path so that a file under that name is always whole: the
// file is made without a name in its folder and named once written (through path.part
// and a rename where the file system cannot do that, or a file of that name is there
// already). Returns an empty text or the reason of the failure.
std::string WriteWholeFile(const std::string &path, std::string_view bytes);

}  // namespace vprinter
