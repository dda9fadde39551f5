/*
 * Finds the files that ship with the program by trying a list of folders in order. The lists are
 * built afresh on each call from ProgramFolder(), which gives either the folder set with
 * SetProgramFolder or the executable's own, and FindInFolders returns the first joined path that
 * exists. The set folder is the one piece of shared state, and folderMutex guards it.
 */
#include "link/ProgramFiles.h"

#include "link/Settings.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>

namespace {

std::mutex folderMutex;
std::string programFolder;

// "/usr/bin/../share/korvex" is shown as "/usr/share/korvex"; the executable's folder
// has no symbolic links in it (the system resolves it), so the two are one.
std::string Joined(const std::string &folder, const std::string &relative) {
    // If relative is itself absolute, it replaces folder altogether, as the path operator / does.
    return (std::filesystem::path(folder) / relative).lexically_normal().string();
}

}  // namespace

void SetProgramFolder(std::string folder) {
    std::lock_guard lock(folderMutex);
    programFolder = std::move(folder);
}

std::string ProgramFolder() {
    {
        std::lock_guard lock(folderMutex);
        if (!programFolder.empty()) {
            return programFolder;
        }
    }
    // Asked after the lock is released, as it needs nothing the mutex guards.
    return ExecutableFolder();
}

std::vector<std::string> ProgramDataFolders() {
    const std::string own = ProgramFolder();
    return {own, Joined(own, kInstalledDataFolder)};
}

std::vector<std::string> ProgramLibraryFolders() {
    const std::string own = ProgramFolder();
    return {own, Joined(own, kInstalledLibraryFolder)};
}

std::string FindInFolders(const std::vector<std::string> &folders, const std::string &relative) {
    for (const std::string &folder : folders) {
        std::string path = Joined(folder, relative);
        struct stat status {};
        // stat follows links and accepts whatever exists, so a folder matches as well as a file.
        if (stat(path.c_str(), &status) == 0) {
            return path;
        }
    }
    // An empty list has no folder to name, so relative comes back as it was given.
    return folders.empty() ? relative : Joined(folders.front(), relative);
}

std::string ProgramDataPath(const std::string &relative) {
    return FindInFolders(ProgramDataFolders(), relative);
}
