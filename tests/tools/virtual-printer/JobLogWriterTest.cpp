// The job logs, formatted and written on a thread of their own.
#include "tools/virtual-printer/JobLogWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tools/virtual-printer/OutputFolder.h"

namespace vprinter {
namespace {

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines of every kind of length, more than several batches of them.
struct Lines {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(40, 0x41);
    std::deque<std::string> meanings;  // where the entries' meanings stay
    std::vector<LogEntry> entries;
    std::string expected;

    explicit Lines(size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const std::string &meaning = meanings.emplace_back("meaning " + std::to_string(i));
            LogEntry entry{i * 7, std::span<const uint8_t>(bytes).first(i % bytes.size()), meaning};
            expected += OutputFolder::FormatLogLine(entry) + "\n";
            entries.push_back(entry);
        }
    }
};

TEST(JobLogWriterTest, FlushLeavesEveryLineOnDiskInOrder) {
    TempFolder folder;
    const Lines lines(100000);
    JobLogWriter writer;
    std::string error;
    JobLogWriter::Log *log = writer.Open(folder.file("print.log"), error);
    ASSERT_NE(log, nullptr) << error;
    for (const LogEntry &entry : lines.entries) {
        ASSERT_EQ(writer.Append(*log, entry), "");
    }
    EXPECT_EQ(writer.Flush(), "");
    EXPECT_EQ(ReadFile(folder.file("print.log")), lines.expected);
}

TEST(JobLogWriterTest, EveryLineIsWrittenWhenTheWriterEndsUnflushed) {
    TempFolder folder;
    for (const size_t count : {size_t{3}, size_t{50000}}) {
        const Lines lines(count);
        const std::string path = folder.file("log-" + std::to_string(count));
        {
            JobLogWriter writer;
            std::string error;
            JobLogWriter::Log *log = writer.Open(path, error);
            ASSERT_NE(log, nullptr) << error;
            for (const LogEntry &entry : lines.entries) {
                writer.Append(*log, entry);
            }
        }
        EXPECT_EQ(ReadFile(path), lines.expected) << count;
    }
}

// Asked to write out soon, the writing thread writes every line so far and says so,
// while the asker goes on appending.
TEST(JobLogWriterTest, WriteOutSoonLeavesTheLinesSoFarOnDiskAndSaysSo) {
    TempFolder folder;
    const Lines lines(30000);
    JobLogWriter writer;
    std::mutex mutex;
    std::condition_variable told;
    uint64_t noticed = 0;
    writer.OnWrittenOut([&] {
        const std::lock_guard lock(mutex);
        noticed = writer.WrittenOut();
        told.notify_all();
    });
    std::string error;
    JobLogWriter::Log *log = writer.Open(folder.file("print.log"), error);
    ASSERT_NE(log, nullptr) << error;
    const size_t half = lines.entries.size() / 2;
    for (size_t i = 0; i < half; ++i) {
        ASSERT_EQ(writer.Append(*log, lines.entries[i]), "");
    }
    const uint64_t request = writer.WriteOutSoon();
    std::unique_lock lock(mutex);
    ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(30), [&] { return noticed >= request; }));
    lock.unlock();
    const std::string firstHalf = ReadFile(folder.file("print.log"));
    EXPECT_EQ(firstHalf, lines.expected.substr(0, firstHalf.size()));
    EXPECT_EQ(std::count(firstHalf.begin(), firstHalf.end(), '\n'), static_cast<ptrdiff_t>(half));
    for (size_t i = half; i < lines.entries.size(); ++i) {
        ASSERT_EQ(writer.Append(*log, lines.entries[i]), "");
    }
    EXPECT_EQ(writer.Flush(), "");
    EXPECT_EQ(writer.WrittenOut(), request);
    EXPECT_EQ(ReadFile(folder.file("print.log")), lines.expected);
}

TEST(JobLogWriterTest, AFailedWriteIsReportedAndAMissingFolderNamed) {
    TempFolder folder;
    JobLogWriter writer;
    std::string error;
    EXPECT_EQ(writer.Open(folder.file("missing/print.log"), error), nullptr);
    EXPECT_EQ(error,
              "cannot open " + folder.file("missing/print.log") + ": No such file or directory");
    JobLogWriter::Log *full = writer.Open("/dev/full", error);
    ASSERT_NE(full, nullptr) << error;
    const Lines lines(40000);
    std::string failure;
    for (const LogEntry &entry : lines.entries) {
        std::string reported = writer.Append(*full, entry);
        if (failure.empty()) {
            failure = reported;
        }
    }
    const std::string flushed = writer.Flush();
    EXPECT_EQ(failure.empty() ? flushed : failure,
              "cannot write /dev/full: No space left on device");
}

}  // namespace
}  // namespace vprinter
