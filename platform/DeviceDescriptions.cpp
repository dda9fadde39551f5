#include "platform/DeviceDescriptions.h"

#include "platform/HexDigit.h"

#include <dirent.h>
#include <libudev.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace {

std::string Trimmed(const std::string &text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string Property(udev_device *device, const char *name) {
    const char *value = udev_device_get_property_value(device, name);
    return value != nullptr ? value : "";
}

// The encoded form keeps the maker's own spelling; the plain one has blanks as "_".
std::string Naming(udev_device *device, const char *encoded, const char *fromDatabase,
                   const char *plain) {
    if (std::string text = Trimmed(DecodeUdevText(Property(device, encoded))); !text.empty()) {
        return text;
    }
    if (std::string text = Trimmed(Property(device, fromDatabase)); !text.empty()) {
        return text;
    }
    std::string text = Property(device, plain);
    for (char &c : text) {
        if (c == '_') {
            c = ' ';
        }
    }
    return Trimmed(text);
}

// Most of the paths asked about are nodes in /dev, and most of those do not exist (a
// serial port list names hundreds): the folder's names are read once instead of a stat
// a path.
constexpr std::string_view kDevFolder = "/dev/";

// The names in a folder; none when it cannot be read.
std::optional<std::unordered_set<std::string>> NamesIn(std::string_view folder) {
    DIR *listing = opendir(std::string(folder).c_str());
    if (listing == nullptr) {
        return std::nullopt;
    }
    std::unordered_set<std::string> names;
    while (const dirent *entry = readdir(listing)) {
        names.insert(entry->d_name);
    }
    closedir(listing);
    return names;
}

// The name of a path that lies right in the folder; empty otherwise.
std::string_view NameInFolder(std::string_view path, std::string_view folder) {
    if (!path.starts_with(folder)) {
        return {};
    }
    const std::string_view name = path.substr(folder.size());
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
        return {};
    }
    return name;
}

DeviceFacts Describe(udev *context, const std::string &path) {
    DeviceFacts facts;
    struct stat status {};
    if (path.empty() || stat(path.c_str(), &status) != 0) {
        return facts;
    }
    facts.present = true;
    if (context == nullptr || !S_ISCHR(status.st_mode)) {
        return facts;
    }
    udev_device *device = udev_device_new_from_devnum(context, 'c', status.st_rdev);
    if (device == nullptr) {
        return facts;
    }
    // Serial core names the UART behind a port; 0 means there is none.
    if (const char *type = udev_device_get_sysattr_value(device, "type");
        type != nullptr && std::strcmp(type, "0") == 0) {
        facts.present = false;
    }
    const std::string vendor =
        Naming(device, "ID_VENDOR_ENC", "ID_VENDOR_FROM_DATABASE", "ID_VENDOR");
    const std::string model = Naming(device, "ID_MODEL_ENC", "ID_MODEL_FROM_DATABASE", "ID_MODEL");
    facts.description = vendor.empty() || model.empty() ? vendor + model : vendor + " " + model;
    udev_device_unref(device);
    return facts;
}

}  // namespace

std::string DecodeUdevText(const std::string &encoded) {
    std::string text;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x') {
            const int high = HexDigitValue(encoded[i + 2]);
            const int low = HexDigitValue(encoded[i + 3]);
            if (high >= 0 && low >= 0) {
                text += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        text += encoded[i];
    }
    return text;
}

std::vector<DeviceFacts> DescribeDevices(const std::vector<std::string> &paths) {
    udev *context = udev_new();
    const std::optional<std::unordered_set<std::string>> devNames = NamesIn(kDevFolder);
    std::vector<DeviceFacts> facts;
    facts.reserve(paths.size());
    for (const std::string &path : paths) {
        const std::string_view name = NameInFolder(path, kDevFolder);
        if (devNames && !name.empty() && !devNames->contains(std::string(name))) {
            facts.emplace_back();  // no such node
        } else {
            facts.push_back(Describe(context, path));
        }
    }
    udev_unref(context);
    return facts;
}
