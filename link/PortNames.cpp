#include "link/PortNames.h"

#include "link/Conversions.h"
#include "link/Settings.h"
#include "platform/PortNames.h"

namespace {

// Device paths are longer than the 128 characters the windows' keys are read with.
constexpr size_t kPathBufferSize = 4096;

}  // namespace

std::string ResolvePortName(const std::u16string &name) {
    if (name.empty()) {
        return {};
    }
    if (name.front() == u'/') {
        return ToUtf8(name);
    }
    std::u16string mapped = ReadIniText(u"Ports", name, u"", kPathBufferSize);
    if (!mapped.empty()) {
        return ToUtf8(mapped);
    }
    return DefaultPortDevice(name);
}
