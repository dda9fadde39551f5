#pragma once

#include <cstdint>
#include <string>

// Printer.ini: where it lives, and the profile-style reads and writes of its keys.

// Chooses the folder once per run: the executable's folder when it is writable, else
// $XDG_CONFIG_HOME/korvex (default ~/.config/korvex), created as needed.
std::string FindSettingsFolder(const std::string &executableFolder);
void SetSettingsFolder(std::string folder);
std::string SettingsFolder();
// SettingsFolder() + "/Printer.ini".
std::string SettingsPath();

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
// English); SaveMainSettings writes them in the program's order.
MainSettings LoadMainSettings();
void SaveMainSettings(const MainSettings &settings);

// inet_addr semantics: text the dotted-address parser rejects gives 255.255.255.255.
uint32_t ParseDottedAddress(const std::u16string &text);
std::u16string FormatDottedAddress(uint32_t address);
