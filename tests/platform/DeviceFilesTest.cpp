/*
 * Exercises writing to and closing a device through a FIFO whose reading end the test holds, so it
 * can leave the FIFO full, drain it slowly or take the reader away. The Fifo class opens both ends
 * and closes them when the test ends.
 */
#include "platform/DeviceFiles.h"

#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace {

// A FIFO with a reading end the test controls.
class Fifo {
  public:
    explicit Fifo(const TempFolder &folder) : path_(folder.file("port")) {
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
        // The reader comes first and without blocking: a FIFO opens for reading at once that way,
        // while opening it for writing needs a reader to be there.
        reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        writer_ = OpenWriteOnlyDevice(path_);
    }
    ~Fifo() {
        CloseDevice(writer_);
        CloseDevice(reader_);
    }
    int reader_ = -1;
    int writer_ = -1;

  private:
    std::string path_;
};

TEST(DeviceFilesTest, WriteWithinFailsWithWhatWentWhenTheDeviceStalls) {
    TempFolder folder;
    Fifo fifo(folder);
    ASSERT_GE(fifo.writer_, 0);
    // The kernel may round the size up and returns what it set, so the test counts with that
    // value. With 4096, a block of 8192 is offered, nobody reads, and exactly 4096 bytes go in.
    const int capacity = fcntl(fifo.writer_, F_SETPIPE_SZ, 4096);
    ASSERT_GT(capacity, 0);
    std::vector<uint8_t> block(static_cast<size_t>(capacity) * 2, 0x55);
    size_t written = 0;
    EXPECT_FALSE(WriteWithin(fifo.writer_, block.data(), block.size(), written, 50));
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_EQ(written, static_cast<size_t>(capacity));
}

TEST(DeviceFilesTest, WriteAllWaitsThroughAFullDeviceUntilEverythingWent) {
    TempFolder folder;
    Fifo fifo(folder);
    // One mebibyte is far more than a FIFO holds by default, so the writer has to wait for the
    // reader many times.
    std::vector<uint8_t> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(i * 31);
    }
    std::vector<uint8_t> received;
    std::thread reader([&] {
        uint8_t buffer[4096];
        while (received.size() < block.size()) {
            ssize_t got = read(fifo.reader_, buffer, sizeof buffer);
            if (got > 0) {
                received.insert(received.end(), buffer, buffer + got);
            } else {
                // The reading end does not block, so an empty FIFO returns at once and the loop
                // pauses before it tries again.
                usleep(100);
            }
        }
    });
    size_t written = 0;
    EXPECT_TRUE(WriteAll(fifo.writer_, block.data(), block.size(), written));
    reader.join();
    EXPECT_EQ(written, block.size());
    EXPECT_TRUE(received == block);
}

TEST(DeviceFilesTest, GoneReaderIsAnErrorNotASignal) {
    TempFolder folder;
    Fifo fifo(folder);
    // Writing without a reader raises SIGPIPE, which by default ends the process.
    CloseDevice(fifo.reader_);
    const uint8_t bytes[] = {1, 2, 3};
    size_t written = 0;
    EXPECT_FALSE(WriteAll(fifo.writer_, bytes, sizeof bytes, written));
    EXPECT_EQ(errno, EPIPE);
    // Blocking the signal is not enough: one left pending would strike as soon as it was
    // unblocked.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST(DeviceFilesTest, CloseDeviceMarksTheHandleClosed) {
    int fd = open("/dev/null", O_WRONLY);
    CloseDevice(fd);
    EXPECT_EQ(fd, -1);
    // A second close must do nothing, since the old number could by then belong to another file.
    CloseDevice(fd);
    EXPECT_EQ(fd, -1);
}

}  // namespace
