// Receipt files appear under their name only whole, and leave nothing else behind.
#include "tools/virtual-printer/render/WholeFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps "\r\n" as written; a file that cannot be opened reads as empty text.
std::string Read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The directory gives its entries in no set order, which is enough here because the tests expect
// one name at most.
std::vector<std::string> Names(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(WholeFileTest, NewFileHoldsTheBytesAndNothingElseIsLeft) {
    TempFolder folder;
    // The length is given because the text holds a NUL; without it the string would end after four
    // bytes.
    const std::string bytes("\x89PNG\0\r\n", 7);
    EXPECT_EQ(vprinter::WriteWholeFile(folder.file("receipt-001.png"), bytes), "");
    EXPECT_EQ(Read(folder.file("receipt-001.png")), bytes);
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"receipt-001.png"});
}

TEST(WholeFileTest, AFileOfThatNameIsReplacedWhole) {
    TempFolder folder;
    // The first text is longer than the second, so bytes left over from it would show in the
    // comparison.
    ASSERT_EQ(vprinter::WriteWholeFile(folder.file("receipt-001.txt"), "older and longer\r\n"), "");
    EXPECT_EQ(vprinter::WriteWholeFile(folder.file("receipt-001.txt"), "new\r\n"), "");
    EXPECT_EQ(Read(folder.file("receipt-001.txt")), "new\r\n");
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"receipt-001.txt"});
}

TEST(WholeFileTest, AMissingFolderIsReportedByName) {
    TempFolder folder;
    // The folder "gone" is never made, so the write has to fail, name the full path and create
    // nothing.
    const std::string path = folder.file("gone/receipt-001.png");
    const std::string error = vprinter::WriteWholeFile(path, "dots");
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_TRUE(Names(folder.path()).empty());
}

}  // namespace
