#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Printer.ini: where it lives, and the profile-style reads and writes of its keys.

// Chooses the folder once per run: the executable's folder when it is writable, else
// $XDG_CONFIG_HOME/korvex (default ~/.config/korvex), created as needed. When even that
// cannot be made, the executable's folder is kept, so that reads still find its file.
std::string FindSettingsFolder(const std::string &executableFolder);
// The same with the writability test supplied by the caller.
std::string FindSettingsFolder(const std::string &executableFolder,
                               const std::function<bool(const std::string &)> &isWritable);
// Writable means a file can really be created there (permission bits alone say nothing
// to root).
bool IsFolderWritable(const std::string &folder);
// The folder of the running executable.
std::string ExecutableFolder();
// The folder kept for the run; until it is set, FindSettingsFolder(ExecutableFolder())
// with the executable's folder as the shipped folder.
void SetSettingsFolder(std::string folder);
// The same with the folder of a Printer.ini shipped with the program (an administrator's
// file beside an installed executable whose folder is read-only): while folder holds no
// Printer.ini, the shipped file gives the values, and the first write copies it into
// folder before it changes anything. From then on only folder's file counts.
void SetSettingsFolder(std::string folder, std::string shippedFolder);
std::string SettingsFolder();
// SettingsFolder() + "/Printer.ini": where the program writes.
std::string SettingsPath();
// Where the program reads: SettingsPath() once it exists, else the shipped file when
// there is one.
std::string SettingsReadPath();

// Each call reads (SettingsReadPath()) or changes (SettingsPath()) the file afresh. A
// write keeps every other line of the file and returns false, leaving the file as it
// was, when it fails.
int ReadIniInt(const std::u16string &section, const std::u16string &key, int defaultValue);
// At most 127 characters are kept, as the program reads into 128-character buffers.
std::u16string ReadIniText(const std::u16string &section, const std::u16string &key,
                           const std::u16string &defaultValue, size_t bufferSize = 128);
bool WriteIniText(const std::u16string &section, const std::u16string &key,
                  const std::u16string &text);
bool WriteIniInt(const std::u16string &section, const std::u16string &key, int value);
// Writes into section "NET", first octet from the most significant byte.
bool WriteIniAddress(const std::u16string &key, uint32_t address);

// The same operations on an explicit file, for readers that are handed a path.
int ReadIniIntFrom(const std::string &path, const std::u16string &section,
                   const std::u16string &key, int defaultValue);
std::u16string ReadIniTextFrom(const std::string &path, const std::u16string &section,
                               const std::u16string &key, const std::u16string &defaultValue,
                               size_t bufferSize = 128);
bool WriteIniTextTo(const std::string &path, const std::u16string &section,
                    const std::u16string &key, const std::u16string &text);
bool WriteIniIntTo(const std::string &path, const std::u16string &section,
                   const std::u16string &key, int value);

// The main window's lasting state.
struct MainSettings {
    uint32_t printerIp = 0xC0A87B64;
    std::u16string comName = u"COM1";
    std::u16string lptName = u"LPT1";
    int portSelect = 3;
    int printerSelect = 2;
    uint32_t baudRate = 9600;
    int language = 1;
    int codePage = 936;
};

// Reads the main window's keys (IsChinese is cleared at the end, as every run starts in
// English). SaveMainSettings writes them in the program's order; the caller fills
// printerIp and baudRate from the link and language from IsChinese. "CodePage" is never
// written here.
MainSettings LoadMainSettings();
bool SaveMainSettings(const MainSettings &settings);

// inet_addr semantics: text the dotted-address parser rejects gives 255.255.255.255.
uint32_t ParseDottedAddress(const std::u16string &text);
std::u16string FormatDottedAddress(uint32_t address);
