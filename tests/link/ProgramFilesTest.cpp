// Where the program finds the files it ships: beside itself, else in the installed layout.
#include "link/ProgramFiles.h"

#include "link/Settings.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One row of the table. Each entry of files is created under a temporary prefix, and found is the
// path expected back, relative to that same prefix.
struct LayoutCase {
    const char *name;
    std::vector<std::string> files;  // below the prefix
    std::string found;               // below the prefix
};
void PrintTo(const LayoutCase &c, std::ostream *out) {
    *out << c.name;
}

class ProgramDataPathTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ProgramDataPathTest, FindsTheFile) {
    TempFolder prefix;
    // The bin folder is made even when the row puts nothing in it, because it is what becomes the
    // program folder below.
    std::filesystem::create_directories(prefix.file("bin"));
    for (const std::string &file : GetParam().files) {
        std::filesystem::create_directories(std::filesystem::path(prefix.file(file)).parent_path());
        std::ofstream(prefix.file(file)) << "x";
    }
    SetProgramFolder(prefix.file("bin"));
    EXPECT_EQ(ProgramDataPath("Bmp_Led/Red.bmp"), prefix.file(GetParam().found));
    // The program folder outlives this test, so it is put back. With an empty value
    // ProgramFolder() gives ExecutableFolder() again, as the last test of this file checks.
    SetProgramFolder({});
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ProgramDataPathTest,
    ::testing::Values(
        LayoutCase{"BesideTheProgram", {"bin/Bmp_Led/Red.bmp"}, "bin/Bmp_Led/Red.bmp"},
        LayoutCase{"Installed", {"share/korvex/Bmp_Led/Red.bmp"}, "share/korvex/Bmp_Led/Red.bmp"},
        LayoutCase{"BesideWinsOverInstalled",
                   {"bin/Bmp_Led/Red.bmp", "share/korvex/Bmp_Led/Red.bmp"},
                   "bin/Bmp_Led/Red.bmp"},
        LayoutCase{"NowhereNamesWhereItWasExpected", {}, "bin/Bmp_Led/Red.bmp"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProgramFolders, LibraryBesideTheProgramThenInLibKorvex) {
    // Nothing is created at this path: both lists follow from its text alone. The folder itself
    // comes first, then lib/korvex or share/korvex beside bin, that is under /opt/korvex.
    SetProgramFolder("/opt/korvex/bin");
    EXPECT_EQ(ProgramLibraryFolders(),
              (std::vector<std::string>{"/opt/korvex/bin", "/opt/korvex/lib/korvex"}));
    EXPECT_EQ(ProgramDataFolders(),
              (std::vector<std::string>{"/opt/korvex/bin", "/opt/korvex/share/korvex"}));
    SetProgramFolder({});
    EXPECT_EQ(ProgramFolder(), ExecutableFolder());
}

}  // namespace
