// Notices of serial devices outside /dev coming and going.
#include "platform/SerialPortWatcher.h"

#include "tests/support/TempFolder.h"

#include <poll.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// False on a timeout, where poll returns 0, and on a poll error, where it returns -1.
bool Readable(int fd, int milliseconds) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, milliseconds) == 1;
}

TEST(SerialPortWatcher, TellsOfTheWatchedFilesOnly) {
    TempFolder folder;
    const std::string device = folder.file("ttyStandIn");
    SerialPortWatcher watcher({device});
    ASSERT_GE(watcher.fd(), 0);
    EXPECT_FALSE(watcher.readChanges());

    std::ofstream(folder.file("notes.txt")) << "x";
    // A wake-up for the unrelated file is allowed but not required; reading it here also keeps it
    // from being taken for the device's event below.
    if (Readable(watcher.fd(), 200)) {
        EXPECT_FALSE(watcher.readChanges());
    }
    std::ofstream(device) << "";
    ASSERT_TRUE(Readable(watcher.fd(), 5000));
    EXPECT_TRUE(watcher.readChanges());
    // Removal must be noticed as well as creation.
    std::filesystem::remove(device);
    ASSERT_TRUE(Readable(watcher.fd(), 5000));
    EXPECT_TRUE(watcher.readChanges());
}

}  // namespace
