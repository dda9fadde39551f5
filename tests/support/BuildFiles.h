#pragma once

#include "link/ProgramFiles.h"

#include <string>

// The folder of this build where the program and its files are made (bin/): the
// program's own folder as a test program sees it, for it is built elsewhere.
inline constexpr char kBuildProgramFolder[] = KORVEX_BUILD_PROGRAM_FOLDER;

// Makes another folder the program's own for one test, and the previous one again after.
class ProgramFolderFor {
  public:
    explicit ProgramFolderFor(std::string folder) : previous_(ProgramFolder()) {
        SetProgramFolder(std::move(folder));
    }
    ~ProgramFolderFor() { SetProgramFolder(previous_); }
    ProgramFolderFor(const ProgramFolderFor &) = delete;
    ProgramFolderFor &operator=(const ProgramFolderFor &) = delete;

  private:
    std::string previous_;
};
