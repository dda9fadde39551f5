#pragma once

#include <atomic>
#include <mutex>
#include <string>

// Values shared between windows for one run of the program.

// The main window's printer model: 0 "POS-58", 1 "POS-76", 2 "MIRELO", 3 "QUVRA QX-418+".
extern std::atomic<int> ModelIndex;

// The last file opened, saved, dropped or sent raw (UTF-16 path).
std::u16string LastFilePath();
void SetLastFilePath(std::u16string path);
