/*
 * Reads who owns a device file and judges from the result whether its group may open it. The
 * judgement uses only the recorded bits, so it can go stale when the file changes.
 */
#include "platform/DeviceAccess.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <vector>

namespace {

// getpwuid_r and getgrgid_r want a buffer; this size holds every ordinary entry.
constexpr size_t kEntryBufferSize = 16384;

std::string OwnerName(uid_t uid) {
    std::vector<char> buffer(kEntryBufferSize);
    passwd entry{};
    passwd *found = nullptr;
    // A missing entry is no error: the call returns 0 and leaves found null, hence both tests.
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    std::vector<char> buffer(kEntryBufferSize);
    group entry{};
    group *found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->gr_name;
    }
    return std::to_string(gid);
}

}  // namespace

DeviceOwnership ReadDeviceOwnership(const std::string &path) {
    DeviceOwnership ownership;
    struct stat status {};
    // The untouched result has known false, which GroupMayOpen answers with false.
    if (stat(path.c_str(), &status) != 0) {
        return ownership;
    }
    ownership.known = true;
    ownership.owner = OwnerName(status.st_uid);
    ownership.group = GroupName(status.st_gid);
    ownership.mode = status.st_mode & 0777;
    return ownership;
}

bool GroupMayOpen(const DeviceOwnership &ownership, bool readWrite) {
    // Every needed bit must be present: mode 0620 passes for writing only, but reading and writing
    // needs 0660.
    const unsigned needed = readWrite ? (S_IRGRP | S_IWGRP) : S_IWGRP;
    return ownership.known && (ownership.mode & needed) == needed;
}
