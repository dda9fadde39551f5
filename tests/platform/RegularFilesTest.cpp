#include "platform/RegularFiles.h"

#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class RegularFiles : public ::testing::Test {
  protected:
    TempFolder folder_;
};

// Only a regular file is read; a device, a FIFO without a writer or a folder is turned
// away at once instead of being read for ever or waited on.
TEST_F(RegularFiles, OnlyARegularFileIsRead) {
    const std::string text = folder_.file("text.bin");
    std::ofstream(text, std::ios::binary) << std::string("ab\0cd", 5);
    const std::string fifo = folder_.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        FileReadStatus status;
        std::string bytes;
    } cases[] = {{text, FileReadStatus::Read, std::string("ab\0cd", 5)},
                 {"/dev/zero", FileReadStatus::NotRegular, ""},
                 {fifo, FileReadStatus::NotRegular, ""},
                 {folder_.path(), FileReadStatus::NotRegular, ""},
                 {folder_.file("missing"), FileReadStatus::Missing, ""}};
    for (const auto &c : cases) {
        const FileContents contents = ReadRegularFile(c.path, 100);
        EXPECT_EQ(contents.status, c.status) << c.path;
        EXPECT_EQ(contents.bytes, c.bytes) << c.path;
    }
}

// A file past the limit is not read, except the head asked for; a sparse file of 3 GiB
// costs no disk and, here, no memory.
TEST_F(RegularFiles, AFileBeyondTheLimitIsNotRead) {
    const std::string large = folder_.file("large.bin");
    std::ofstream(large, std::ios::binary) << "HEAD";
    ASSERT_EQ(truncate(large.c_str(), off_t(3) << 30), 0);
    const FileContents contents = ReadRegularFile(large, uint64_t(2) << 30, 4);
    EXPECT_EQ(contents.status, FileReadStatus::TooLarge);
    EXPECT_EQ(contents.size, uint64_t(3) << 30);
    EXPECT_EQ(contents.bytes, "HEAD");
}

}  // namespace
