#pragma once

#include <string>

// Who may open a device file: its owner, its group and its permission bits, as the file
// itself says. Names are the system's account names, or the number when it has none.
struct DeviceOwnership {
    bool known = false;  // false when the file could not be looked at
    std::string owner;
    std::string group;
    unsigned mode = 0;  // permission bits, 0777 and below
};

DeviceOwnership ReadDeviceOwnership(const std::string &path);

// Whether members of the file's group may open it for reading and writing (readWrite) or
// for writing only.
bool GroupMayOpen(const DeviceOwnership &ownership, bool readWrite);
