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
#include "tools/virtual-printer/Bytes.h"
#include "tools/virtual-printer/OutputFolder.h"

namespace vprinter {
namespace {

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison and not as an error of its own.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines of every kind of length, more than several batches of them: commands, and text
// runs (longer than the bytes a line shows, in code page 860) quoted when formatted.
struct Lines {
    // The entries view into bytes and text, so a Lines has to outlive them, and a copy's entries
    // would still view the original's bytes.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(40, 0x41);
    std::string text = std::string("Quvra Inform\xA0tica \"op\x87\x84o\" ") + std::string(60, 'x');
    // A deque grows at its end without moving the strings already in it, so a reference to an
    // earlier meaning stays good; a vector would move them as it grew.
    std::deque<std::string> meanings;  // where the entries' meanings stay
    std::vector<LogEntry> entries;
    std::string expected;

    explicit Lines(size_t count) {
        constexpr int kPortuguese = 860;
        for (size_t i = 0; i < count; ++i) {
            const std::string &meaning = meanings.emplace_back("meaning " + std::to_string(i));
            // Entry 41 takes 41 % 40 = 1 byte and the number 287. The sizes 0, 5, 10 and so on
            // fall only on entries replaced below, as 40 is a multiple of 5, so commands keep 1 to
            // 39 bytes.
            LogEntry entry{i * 7, std::span<const uint8_t>(bytes).first(i % bytes.size()), meaning};
            // Every fifth entry becomes a text run of 20 to 75 bytes: entry 0 takes 20, entry 55
            // takes 75, entry 60 takes 20 again. The text is 86 bytes long, so substr does not cut
            // a run short.
            if (i % 5 == 0) {
                entry.bytes = AsBytes(std::string_view(text).substr(0, 20 + i % 60));
                entry.meaning = {};
                entry.textHost = kPortuguese;
            }
            // The expected text comes from the formatter itself, so comparing with it checks that
            // lines are complete and in order, not that their format is right.
            expected += OutputFolder::FormatLogLine(entry) + "\n";
            entries.push_back(entry);
        }
    }
};

TEST(JobLogWriterTest, FlushLeavesEveryLineOnDiskInOrder) {
    TempFolder folder;
    const Lines lines(100000);
    JobLogWriter writer(3);
    std::string error;
    JobLogWriter::Log *log = writer.Open(folder.file("print.log"), error);
    ASSERT_NE(log, nullptr) << error;
    for (const LogEntry &entry : lines.entries) {
        ASSERT_EQ(writer.Append(*log, entry), "");
    }
    // The writer is still alive when the file is read, so it is Flush, not the destructor, that
    // has to put the lines there.
    EXPECT_EQ(writer.Flush(), "");
    const std::string written = ReadFile(folder.file("print.log"));
    EXPECT_EQ(written, lines.expected);
    // The format is checked against a literal here, independent of FormatLogLine. Entry 0 is the
    // first 20 bytes of the text, so it ends just after the inner quote and the o; byte A0 of code
    // page 860 comes out as U+00E1.
    EXPECT_EQ(written.substr(0, written.find('\n')),
              "00000000  51 75 76 72 61 20 49 6E 66 6F 72 6D A0 74 69 63 61 20 22 6F  "
              "text \"Quvra Inform\u00E1tica \\\"o\"");
}

// Batches formatted side by side still reach each log in order, whichever log (or
// capture) each line goes to.
TEST(JobLogWriterTest, LinesOfSeveralLogsEachReachTheirOwnInOrder) {
    TempFolder folder;
    const Lines lines(60000);
    JobLogWriter writer(3);
    std::string error;
    JobLogWriter::Log *first = writer.Open(folder.file("print.log"), error);
    JobLogWriter::Log *second = writer.Open(folder.file("serial.log"), error);
    JobLogWriter::Log *capture = writer.Open(folder.file("print.bin"), error);
    ASSERT_TRUE(first != nullptr && second != nullptr && capture != nullptr) << error;
    std::string expectedFirst;
    std::string expectedSecond;
    std::string expectedCapture;
    size_t lineStart = 0;
    for (size_t i = 0; i < lines.entries.size(); ++i) {
        // Cuts the next line out of the expected text, newline included, which works because a
        // formatted line holds no newline of its own.
        const size_t lineEnd = lines.expected.find('\n', lineStart) + 1;
        const std::string line = lines.expected.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd;
        // The target changes every 700 lines: 0 to 699 go to the first log, 700 to 1399 to the
        // second, 1400 onwards to the first again.
        const bool toFirst = (i / 700) % 2 == 0;
        ASSERT_EQ(writer.Append(toFirst ? *first : *second, lines.entries[i]), "");
        (toFirst ? expectedFirst : expectedSecond) += line;
        // Raw bytes go in between the formatted lines, with no newline added, so the capture is
        // the plain run of every third entry's bytes.
        if (i % 3 == 0) {
            ASSERT_EQ(writer.AppendRaw(*capture, lines.entries[i].bytes), "");
            expectedCapture += AsText(lines.entries[i].bytes);
        }
    }
    EXPECT_EQ(writer.Flush(), "");
    EXPECT_EQ(ReadFile(folder.file("print.log")), expectedFirst);
    EXPECT_EQ(ReadFile(folder.file("serial.log")), expectedSecond);
    EXPECT_EQ(ReadFile(folder.file("print.bin")), expectedCapture);
}

TEST(JobLogWriterTest, EveryLineIsWrittenWhenTheWriterEndsUnflushed) {
    TempFolder folder;
    // A handful of lines and a great many, so that both a small remainder and a long queue are
    // left to the destructor. The inner block ends the writer before the file is read.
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
    // The callback runs on the writing thread, so noticed is written under the mutex that the
    // waiting test also holds when it reads it.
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
    // The callback may have run before this wait begins. The condition is checked before sleeping,
    // so such an early notice is not lost, and >= also accepts a later number than the one asked
    // for.
    ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(30), [&] { return noticed >= request; }));
    // Released before appending goes on, as another call of the callback would have to wait for
    // this mutex.
    lock.unlock();
    const std::string firstHalf = ReadFile(folder.file("print.log"));
    // Comparing with a prefix of equal length would pass for a file cut short, even an empty one;
    // the count of 15000 newlines below rules that out.
    EXPECT_EQ(firstHalf, lines.expected.substr(0, firstHalf.size()));
    EXPECT_EQ(std::count(firstHalf.begin(), firstHalf.end(), '\n'), static_cast<ptrdiff_t>(half));
    for (size_t i = half; i < lines.entries.size(); ++i) {
        ASSERT_EQ(writer.Append(*log, lines.entries[i]), "");
    }
    EXPECT_EQ(writer.Flush(), "");
    // Flush writes the second half but leaves this number where the request put it.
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
    // Linux lets /dev/full be opened, but writes to it fail with ENOSPC, so the error appears only
    // once lines are written out.
    JobLogWriter::Log *full = writer.Open("/dev/full", error);
    ASSERT_NE(full, nullptr) << error;
    const Lines lines(40000);
    std::string failure;
    for (const LogEntry &entry : lines.entries) {
        std::string reported = writer.Append(*full, entry);
        // Writing happens on another thread, so the failure may come back from any later Append or
        // only from Flush. The first one reported is kept, and the Flush result stands in if there
        // was none.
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
