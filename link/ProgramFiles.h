#pragma once

#include <string>
#include <vector>

// The files the program ships besides its executable: the encoder library, the sample
// pictures (myTitle/, Logo_Sample/) and the lamp pictures (Bmp_Led/). A build and an
// unpacked copy keep them beside the executable; an installed copy keeps the pictures
// in <prefix>/share/korvex and the library in <prefix>/lib/korvex, with the executable
// in <prefix>/bin.

// Where the installed layout puts them, relative to the executable's folder (the build
// names the folders below the prefix).
inline constexpr char kInstalledDataFolder[] = "../" KORVEX_INSTALL_DATA_DIR;
inline constexpr char kInstalledLibraryFolder[] = "../" KORVEX_INSTALL_LIBRARY_DIR;

// The folders looked in, in order: the program's own folder, then the installed one.
std::vector<std::string> ProgramDataFolders();
std::vector<std::string> ProgramLibraryFolders();

// The first folder of the list in which relative exists, joined with it; when none
// holds it, the first folder's (so that a message names where it was expected).
std::string FindInFolders(const std::vector<std::string> &folders, const std::string &relative);
// FindInFolders(ProgramDataFolders(), relative).
std::string ProgramDataPath(const std::string &relative);

// The program's own folder is the executable's; a test program, built elsewhere, names
// the folder of the program's build instead. Empty goes back to the executable's.
void SetProgramFolder(std::string folder);
std::string ProgramFolder();
