/*
 * Turns the names of serial and parallel ports into device paths and builds the list of serial
 * ports for display. A mapping in the settings file wins over the built-in default.
 * ResolvePortName reads the file for a single name, while ListSerialPorts loads it once, resolves
 * every serial name, asks for the facts of all devices together and then sorts present ones to the
 * front.
 */
#include "link/PortNames.h"

#include "link/Conversions.h"
#include "link/IniFile.h"
#include "link/Settings.h"
#include "platform/DeviceDescriptions.h"
#include "platform/PortNames.h"

#include <algorithm>

namespace {

constexpr char16_t kPortsSection[] = u"Ports";
// Device paths are longer than the 128 characters the windows' keys are read with.
constexpr size_t kPathBufferSize = 4096;

std::string MappedDevice(const IniFile &file, const std::u16string &name) {
    std::u16string mapped = file.Find(kPortsSection, name).value_or(u"");
    // Cuts to 4095 characters, one less than the buffer size that ResolvePortName reads with.
    if (mapped.size() >= kPathBufferSize) {
        mapped.resize(kPathBufferSize - 1);
    }
    return mapped.empty() ? DefaultPortDevice(name) : ToUtf8(mapped);
}

std::u16string Numbered(const char *prefix, int number) {
    return FromUtf8(prefix + std::to_string(number));
}

}  // namespace

std::u16string SerialPortName(int number) {
    return Numbered("COM", number);
}

std::u16string ParallelPortName(int number) {
    return Numbered("LPT", number);
}

std::string ResolvePortName(const std::u16string &name) {
    if (name.empty()) {
        return {};
    }
    if (name.front() == u'/') {
        return ToUtf8(name);
    }
    std::u16string mapped = ReadIniText(kPortsSection, name, u"", kPathBufferSize);
    if (!mapped.empty()) {
        return ToUtf8(mapped);
    }
    return DefaultPortDevice(name);
}

std::vector<SerialPortEntry> ListSerialPorts() {
    const IniFile file = IniFile::Load(SettingsReadPath());
    std::vector<SerialPortEntry> entries(kSerialPortCount);
    std::vector<std::string> devices;
    for (int number = 1; number <= kSerialPortCount; ++number) {
        SerialPortEntry &entry = entries[number - 1];
        entry.name = SerialPortName(number);
        entry.device = MappedDevice(file, entry.name);
        devices.push_back(entry.device);
    }
    // One query for the whole list; facts[i] belongs to entries[i], so the facts must be copied
    // over before the entries are reordered.
    const std::vector<DeviceFacts> facts = DescribeDevices(devices);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].present = facts[i].present;
        entries[i].description = facts[i].description;
    }
    // Stable, so number order survives in both parts: with only COM3 and COM33 present the list
    // begins COM3, COM33, COM1, COM2.
    std::stable_partition(entries.begin(), entries.end(),
                          [](const SerialPortEntry &entry) { return entry.present; });
    return entries;
}

std::u16string SerialPortEntryText(const SerialPortEntry &entry) {
    if (entry.device.empty()) {
        return entry.name;
    }
    std::u16string text = entry.name + u" — " + FromUtf8(entry.device);
    if (!entry.description.empty()) {
        text += u" (" + FromUtf8(entry.description) + u")";
    }
    return text;
}

std::vector<std::string> DevicesOutsideDev(const std::vector<SerialPortEntry> &entries) {
    std::vector<std::string> devices;
    for (const SerialPortEntry &entry : entries) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (entry.device.empty() || entry.device.rfind("/dev/", 0) == 0) {
            continue;
        }
        if (std::find(devices.begin(), devices.end(), entry.device) == devices.end()) {
            devices.push_back(entry.device);
        }
    }
    return devices;
}
