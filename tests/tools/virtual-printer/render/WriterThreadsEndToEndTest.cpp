// The paper with writer threads: the files are the ones the paper writes without them,
// numbered in the order the receipts were printed, and on disk by the time the printer
// says the bytes that finished them are settled.
#include "tests/support/TempFolder.h"
#include "tests/tools/virtual-printer/VprinterTestSupport.h"
#include "tools/virtual-printer/Interpreter.h"
#include "tools/virtual-printer/PrinterThread.h"
#include "tools/virtual-printer/render/ReceiptRenderer.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr auto kPatience = std::chrono::seconds(30);  // a bound for a loaded machine

// Uses EXPECT because ASSERT cannot return from a function with a result; callers therefore check
// for null themselves. Zero writers makes the paper that the others are compared with.
std::unique_ptr<vprinter::ReceiptRenderer> MakePaper(const TempFolder &folder, int writers) {
    vprinter::RendererOptions options;
    options.outDir = folder.path();
    // Low enough that the long receipt needs a second picture: at 30 dots a line, 100 lines fill
    // it.
    options.maxPageDots = 3000;
    options.writerThreads = writers;
    options.report = [](const std::string &) {};
    std::string error;
    auto paper = vprinter::ReceiptRenderer::Create(options, error);
    EXPECT_NE(paper, nullptr) << error;
    return paper;
}

std::string ReadFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Maps each file name to its bytes, so two folders compare equal whatever order the directory
// lists them in.
std::map<std::string, std::string> FilesIn(const TempFolder &folder) {
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder.path())) {
        files[entry.path().filename().string()] = ReadFile(entry.path());
    }
    return files;
}

std::string Name(int number, const char *extension) {
    char name[48];
    std::snprintf(name, sizeof name, "receipt-%03d.%s", number, extension);
    return name;
}

// Receipts "receipt 1" to "receipt count", each cut; between them a receipt of paper
// feed only (no file) and one long enough to go on in a second picture.
Bytes Receipts(int count) {
    std::string stream = "\x1b@";
    for (int i = 1; i <= count; ++i) {
        stream += "receipt " + std::to_string(i) + "\n";
        // The title and 120 lines make 121 lines. The first picture takes the title and "long 0"
        // to "long 98", and the second begins with "long 99".
        if (i == 3) {
            for (int line = 0; line < 120; ++line) {
                stream += "long " + std::to_string(line) + "\n";
            }
        }
        stream += "\x1dV";
        // Appended as a character, since a NUL inside a literal would end the text there.
        stream += '\0';
        if (i == 5) {
            // A feed of 0x28 and a cut with nothing printed: it must neither write a file nor use
            // up a receipt number.
            stream += "\x1bJ\x28\x1dV";
            stream += '\0';
        }
    }
    return Bytes(stream.begin(), stream.end());
}

// Runs the same stream without writers and with three, then compares names and bytes. Each paper
// is destroyed at the end of its round, so the folders are read only after both are finished.
TEST(WriterThreadsTest, WritesTheFilesThePaperWritesWithoutThem) {
    const Bytes stream = Receipts(12);
    TempFolder alone;
    TempFolder withWriters;
    for (auto [folder, writers] : {std::pair{&alone, 0}, std::pair{&withWriters, 3}}) {
        auto paper = MakePaper(*folder, writers);
        ASSERT_NE(paper, nullptr);
        vprinter::PrinterState state;
        vprinter::StreamInterpreter interpreter(state, paper.get(),
                                                [](const vprinter::LogEntry &) {});
        interpreter.Feed(stream);
        interpreter.Flush();
        // Twelve printed receipts give 13 numbers, because the third takes both 3 and 4; "receipt
        // 12" therefore ends up as number 13.
        EXPECT_EQ(paper->WrittenReceiptCount(), 13) << writers << " writers";
        EXPECT_EQ(paper->LastWrittenReceipt(), folder->file(Name(13, "png")));
    }
    const auto expected = FilesIn(alone);
    // Each of the 13 numbers has a picture and a text file.
    ASSERT_EQ(expected.size(), 26u);
    EXPECT_TRUE(expected.at(Name(4, "txt")).starts_with("long 99\n"));
    EXPECT_EQ(expected.at(Name(13, "txt")), "receipt 12\n");
    // A plain truth check keeps a mismatch from printing the contents of all the pictures.
    EXPECT_TRUE(FilesIn(withWriters) == expected);
}

TEST(WriterThreadsTest, WritesTheSameFilesAfterTheWritersWentIdleOnARun) {
    // Once a run of receipts is written the writers give memory back; the receipts after
    // it, lines printed before among them, are drawn on fresh pages as on the old ones.
    TempFolder alone;
    TempFolder withWriters;
    for (auto [folder, writers] : {std::pair{&alone, 0}, std::pair{&withWriters, 3}}) {
        auto paper = MakePaper(*folder, writers);
        ASSERT_NE(paper, nullptr);
        vprinter::PrinterState state;
        vprinter::StreamInterpreter interpreter(state, paper.get(),
                                                [](const vprinter::LogEntry &) {});
        interpreter.Feed(Receipts(300));
        // Checked without a Flush: the stream ends in a cut, so its last receipt is already
        // complete. 300 receipts and one extra picture make 301.
        EXPECT_EQ(paper->WrittenReceiptCount(), 301) << writers << " writers";
        interpreter.Feed(Receipts(6));
        interpreter.Flush();
        // The second stream adds 6 receipts and one extra picture, 7 numbers: 301 + 7 = 308, with
        // two files each.
        EXPECT_EQ(paper->WrittenReceiptCount(), 308) << writers << " writers";
    }
    const auto expected = FilesIn(alone);
    ASSERT_EQ(expected.size(), 616u);
    // Numbering goes on across the two feeds: 302 and 303 are the short receipts, 304 and 305 the
    // two pictures of the long one.
    EXPECT_TRUE(expected.at(Name(305, "txt")).starts_with("long 99\n"));
    EXPECT_TRUE(FilesIn(withWriters) == expected);
}

// Sends the receipts over a real connection and looks for the files as soon as the bytes count as
// received. The printer, and with it the paper, is still alive then, so no shutdown can have
// finished the writing.
TEST(WriterThreadsTest, SettledBytesFindEveryReceiptTheyFinishedOnDisk) {
    TempFolder folder;
    vprinter::RendererOptions paperOptions;
    paperOptions.outDir = folder.file("out");
    paperOptions.writerThreads = vprinter::ReceiptWriterThreads();
    std::string error;
    auto paper = vprinter::ReceiptRenderer::Create(paperOptions, error);
    ASSERT_NE(paper, nullptr) << error;
    vprinter::Options options;
    options.bindAddress = "127.20.11.2";
    // Port 0 lets the system pick a free port, which is read back from the printer for the
    // connection.
    options.printPort = 0;
    options.statusPort = vprinter::kPortOff;
    options.discoveryPort = vprinter::kPortOff;
    // The printer takes over the paper, so from here on the test can judge it only by its files.
    vprinter::PrinterThread printer(options, std::move(paper));
    ASSERT_EQ(printer.error(), "");

    std::string stream;
    constexpr int kReceipts = 40;
    for (int i = 1; i <= kReceipts; ++i) {
        stream += "receipt " + std::to_string(i) + "\n\x1dV";
        stream += '\0';
    }
    const int fd =
        vprinter::test::ConnectAndSend(options.bindAddress, printer->printPort(), stream);
    ASSERT_GE(fd, 0);
    // Every receipt ends in a cut, so the last byte of the stream finishes receipt 40 and waiting
    // for the full size covers them all.
    ASSERT_TRUE(printer->WaitForReceived(vprinter::kPrintStream, stream.size(), kPatience));
    for (int i = 1; i <= kReceipts; ++i) {
        EXPECT_TRUE(std::filesystem::exists(folder.file("out/" + Name(i, "png")))) << i;
        EXPECT_EQ(ReadFile(folder.file("out/" + Name(i, "txt"))),
                  "receipt " + std::to_string(i) + "\n");
    }
    // Closed only after the checks, so the end of the connection cannot be what brought the files
    // to disk.
    close(fd);
}

}  // namespace
