/*
 * Decides which folder holds the settings file and reads and writes the program's values in it.
 * SettingsFolder settles the folder on first use, unless SetSettingsFolder has named one, and
 * remembers it. Until the program has a file of its own there, reads go to the shipped file, and
 * the first change starts from the shipped contents but is saved under the program's own path.
 * Every change is a load, an edit and a save under writeMutex, while folderMutex guards the two
 * folder names. Functions that take a path work on just that file, without the shipped one.
 */
#include "link/Settings.h"

#include "link/Conversions.h"
#include "link/IniFile.h"
#include "link/StatusText.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr char kSettingsFileName[] = "Printer.ini";
constexpr char kFallbackFolderName[] = "korvex";

// The main window's keys.
constexpr char16_t kAddressSection[] = u"Printer Address";
constexpr char16_t kIpKey[] = u"IP";
constexpr char16_t kDefaultIp[] = u"192.168.123.100";
constexpr char16_t kPortNameSection[] = u"Port Name";
constexpr char16_t kComNameKey[] = u"Com Name";
constexpr char16_t kDefaultComName[] = u"COM1";
constexpr char16_t kLptNameKey[] = u"Lpt Name";
constexpr char16_t kDefaultLptName[] = u"LPT1";
constexpr char16_t kPrinterSetSection[] = u"Printer Set";
constexpr char16_t kPortSelectKey[] = u"Port Select";
constexpr int kDefaultPortSelect = 3;
constexpr char16_t kPrinterSelectKey[] = u"Printer Select";
constexpr int kDefaultPrinterSelect = 2;
constexpr char16_t kBaudRateKey[] = u"BaudRate Select";
constexpr int kDefaultBaudRate = 9600;
constexpr char16_t kLanguageSection[] = u"Language Select";
constexpr char16_t kLanguageKey[] = u"Language";
constexpr int kDefaultLanguage = 1;
constexpr char16_t kCodePageSection[] = u"CodePage Select";
constexpr char16_t kCodePageKey[] = u"CodePage";
constexpr int kDefaultCodePage = 936;
constexpr char16_t kNetSection[] = u"NET";
// The main window reads its texts into 40-character buffers.
constexpr size_t kMainBufferSize = 40;
// The platform reads an integer through a text buffer of this size.
constexpr size_t kIntegerBufferSize = 30;

std::mutex folderMutex;
// No value means not decided yet, which is different from an empty folder: once set, even an empty
// name is not looked up again.
std::optional<std::string> settingsFolder;
// Empty means that there is no shipped file to fall back on.
std::string shippedFolder;
// Serialises the read-change-write of the file between threads.
std::mutex writeMutex;

std::u16string TruncateToBuffer(std::u16string text, size_t bufferSize) {
    // One place is set aside for the terminating null, so a buffer of 40 keeps 39 units. Size 0 is
    // handled apart because 0 - 1 would wrap round to the largest size_t.
    const size_t kept = bufferSize == 0 ? 0 : bufferSize - 1;
    if (text.size() > kept) {
        text.resize(kept);
        // A pair cut in half would leave an unpaired surrogate behind.
        if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) {
            text.pop_back();
        }
    }
    return text;
}

std::u16string ReadText(const IniFile &file, std::u16string_view section, std::u16string_view key,
                        const std::u16string &defaultValue, size_t bufferSize) {
    // The default is cut to the buffer size as well, so the caller's limit holds whether or not
    // the key was found.
    return TruncateToBuffer(file.Find(section, key).value_or(defaultValue), bufferSize);
}

bool IsWhiteSpaceOrControl(char16_t c) {
    return c <= u' ';
}

// Optional blanks, optional sign, then leading decimal digits; an empty or missing value
// gives the default, anything else without digits 0. Overlong numbers wrap round as the
// platform's reading does.
int ReadInt(const IniFile &file, std::u16string_view section, std::u16string_view key,
            int defaultValue) {
    const std::optional<std::u16string> found = file.Find(section, key);
    if (!found) {
        return defaultValue;
    }
    // The cut to 29 units comes before blanks are skipped, so leading blanks use up room for
    // digits.
    const std::u16string value = TruncateToBuffer(*found, kIntegerBufferSize);
    if (value.empty()) {
        return defaultValue;
    }
    // For " -12x" the blank is skipped, the sign sets negative, the digits give 1 and then 12, the
    // x ends the loop, and the result is -12.
    size_t i = 0;
    while (i < value.size() && IsWhiteSpaceOrControl(value[i])) {
        ++i;
    }
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) {
        negative = value[i] == u'-';
        ++i;
    }
    uint32_t total = 0;
    while (i < value.size() && value[i] >= u'0' && value[i] <= u'9') {
        // Unsigned arithmetic makes the wrap well defined: 4294967297 comes out as 1.
        total = total * 10u + static_cast<uint32_t>(value[i] - u'0');
        ++i;
    }
    if (negative) {
        // Negating while still unsigned avoids signed overflow: 0 - 12 is 4294967284, which
        // converts to -12.
        total = 0u - total;
    }
    return static_cast<int>(total);
}

std::string JoinedPath(std::string folder) {
    // A folder that already ends in a slash, such as "/", does not get a second one.
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder + kSettingsFileName;
}

bool IsRegularFile(const std::string &path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool Exists(const std::string &path) {
    struct stat status {};
    // lstat does not follow links, so even a dangling link at this path counts as existing and
    // keeps the shipped file from being used in its place.
    return lstat(path.c_str(), &status) == 0;
}

// The shipped file while the program's own does not exist yet; empty otherwise.
std::string ShippedFileInUse(const std::string &ownPath) {
    std::string shipped;
    {
        // The lock covers only the copying of the name; the file checks below run without it.
        std::lock_guard lock(folderMutex);
        if (shippedFolder.empty()) {
            return {};
        }
        shipped = JoinedPath(shippedFolder);
    }
    // When the settings live beside the executable both paths are the same, and there is nothing
    // to fall back on.
    if (shipped == ownPath || Exists(ownPath) || !IsRegularFile(shipped)) {
        return {};
    }
    return shipped;
}

// A change of the program's own file starts from the shipped one until the own exists.
IniFile LoadForChange(const std::string &path, bool ownFile) {
    if (ownFile) {
        if (const std::string shipped = ShippedFileInUse(path); !shipped.empty()) {
            // Only the contents come from the shipped file. The caller saves them to its own path,
            // which carries over the keys it did not change and leaves the shipped file as it was.
            return IniFile::Load(shipped);
        }
    }
    return IniFile::Load(path);
}

bool WriteText(const std::string &path, std::u16string_view section, std::u16string_view key,
               std::u16string_view text, bool ownFile) {
    // Held from the load to the save: otherwise two threads changing different keys could each
    // save a copy that lacks the other's change.
    std::lock_guard lock(writeMutex);
    IniFile file = LoadForChange(path, ownFile);
    // A value that Set refuses ends the change here, and the file is not saved.
    return file.Set(section, key, text) && file.Save(path);
}

std::u16string DecimalText(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::string ConfigHome() {
    // XDG_CONFIG_HOME counts only as an absolute path; a relative one is ignored.
    const char *configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') {
        return configHome;
    }
    std::string home;
    if (const char *homeVariable = std::getenv("HOME"); homeVariable != nullptr) {
        home = homeVariable;
    }
    // With HOME unset or empty, the home folder comes from the user's entry in the password
    // database.
    if (home.empty()) {
        // getpwuid_r keeps the entry's strings in this buffer, so pw_dir has to be copied into
        // home before the buffer goes out of scope.
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd *result = nullptr;
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
            result != nullptr && result->pw_dir != nullptr) {
            home = result->pw_dir;
        }
    }
    if (home.empty()) {
        // An empty result tells FindSettingsFolder that there is no fallback to try.
        return {};
    }
    return home + "/.config";
}

bool MakeFolders(const std::string &path) {
    // Makes each parent before its child. The search starts at 1 to pass over the leading slash:
    // "/home/a/.config" gives "/home", "/home/a" and, once no slash is left, the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat status {};
    // mkdir reports EEXIST for a plain file of that name too, so only this check confirms that the
    // path is a folder.
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool IsFolderWritable(const std::string &folder) {
    static std::atomic<unsigned> counter{0};
    // The process id and the counter keep probes of different processes and threads apart, and
    // O_EXCL makes the open fail rather than touch a file that is already there. Creating a file
    // also shows what permission bits alone do not, such as a read-only file system.
    const std::string probe = folder + "/.korvex-write-test." + std::to_string(getpid()) + "." +
                              std::to_string(counter.fetch_add(1));
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

std::string FindSettingsFolder(const std::string &executableFolder,
                               const std::function<bool(const std::string &)> &isWritable) {
    if (isWritable(executableFolder)) {
        return executableFolder;
    }
    const std::string configHome = ConfigHome();
    if (configHome.empty()) {
        return executableFolder;
    }
    std::string fallback = configHome + "/" + kFallbackFolderName;
    // The folder has to exist before a probe file can be created in it, so the order of the two
    // tests matters.
    if (MakeFolders(fallback) && isWritable(fallback)) {
        return fallback;
    }
    // With no writable folder at all the executable's is still returned, so callers have a place
    // to read from.
    return executableFolder;
}

std::string FindSettingsFolder(const std::string &executableFolder) {
    return FindSettingsFolder(executableFolder, IsFolderWritable);
}

std::string ExecutableFolder() {
    std::vector<char> buffer(PATH_MAX);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path silently and adds no terminating null, so a result that fills the
    // whole buffer is treated as cut off.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) {
        return ".";
    }
    const std::string path(buffer.data(), static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    // "/usr/bin/tool" gives "/usr/bin". For "/tool" the slash is at 0 and substr would give an
    // empty string, hence the separate case.
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SetSettingsFolder(std::string folder) {
    // The empty shipped folder switches the fallback off, so reads and changes use the given
    // folder alone.
    SetSettingsFolder(std::move(folder), {});
}

void SetSettingsFolder(std::string folder, std::string shipped) {
    std::lock_guard lock(folderMutex);
    settingsFolder = std::move(folder);
    shippedFolder = std::move(shipped);
}

std::string SettingsFolder() {
    std::lock_guard lock(folderMutex);
    // The search runs under the lock, so threads asking at the same time wait for one result
    // instead of each probing the folders. The executable's folder becomes the shipped one,
    // whichever folder is chosen for the settings.
    if (!settingsFolder) {
        shippedFolder = ExecutableFolder();
        settingsFolder = FindSettingsFolder(shippedFolder);
    }
    return *settingsFolder;
}

std::string SettingsPath() {
    return JoinedPath(SettingsFolder());
}

std::string SettingsReadPath() {
    const std::string own = SettingsPath();
    // Worked out on every call, so reads move to the program's own file as soon as the first save
    // has created it.
    const std::string shipped = ShippedFileInUse(own);
    return shipped.empty() ? own : shipped;
}

int ReadIniIntFrom(const std::string &path, const std::u16string &section,
                   const std::u16string &key, int defaultValue) {
    return ReadInt(IniFile::Load(path), section, key, defaultValue);
}

std::u16string ReadIniTextFrom(const std::string &path, const std::u16string &section,
                               const std::u16string &key, const std::u16string &defaultValue,
                               size_t bufferSize) {
    return ReadText(IniFile::Load(path), section, key, defaultValue, bufferSize);
}

bool WriteIniTextTo(const std::string &path, const std::u16string &section,
                    const std::u16string &key, const std::u16string &text) {
    // With false, a file named by the caller is never started from the shipped settings, even if
    // it does not exist yet.
    return WriteText(path, section, key, text, false);
}

bool WriteIniIntTo(const std::string &path, const std::u16string &section,
                   const std::u16string &key, int value) {
    return WriteText(path, section, key, DecimalText(value), false);
}

int ReadIniInt(const std::u16string &section, const std::u16string &key, int defaultValue) {
    return ReadIniIntFrom(SettingsReadPath(), section, key, defaultValue);
}

std::u16string ReadIniText(const std::u16string &section, const std::u16string &key,
                           const std::u16string &defaultValue, size_t bufferSize) {
    return ReadIniTextFrom(SettingsReadPath(), section, key, defaultValue, bufferSize);
}

bool WriteIniText(const std::u16string &section, const std::u16string &key,
                  const std::u16string &text) {
    return WriteText(SettingsPath(), section, key, text, true);
}

bool WriteIniInt(const std::u16string &section, const std::u16string &key, int value) {
    return WriteText(SettingsPath(), section, key, DecimalText(value), true);
}

bool WriteIniAddress(const std::u16string &key, uint32_t address) {
    return WriteIniText(kNetSection, key, FormatDottedAddress(address));
}

MainSettings LoadMainSettings() {
    // One load serves all the keys below, so the values belong to the same state of the file.
    const IniFile file = IniFile::Load(SettingsReadPath());
    MainSettings settings;
    settings.printerIp =
        ParseDottedAddress(ReadText(file, kAddressSection, kIpKey, kDefaultIp, kMainBufferSize));
    settings.comName =
        ReadText(file, kPortNameSection, kComNameKey, kDefaultComName, kMainBufferSize);
    settings.lptName =
        ReadText(file, kPortNameSection, kLptNameKey, kDefaultLptName, kMainBufferSize);
    settings.portSelect = ReadInt(file, kPrinterSetSection, kPortSelectKey, kDefaultPortSelect);
    settings.printerSelect =
        ReadInt(file, kPrinterSetSection, kPrinterSelectKey, kDefaultPrinterSelect);
    // The rate passes through int both ways, and the wrapping keeps large ones intact: 4000000000
    // is saved as -294967296 and read back as 4000000000.
    settings.baudRate =
        static_cast<uint32_t>(ReadInt(file, kPrinterSetSection, kBaudRateKey, kDefaultBaudRate));
    // Read but not applied: every run starts with English messages.
    settings.language = ReadInt(file, kLanguageSection, kLanguageKey, kDefaultLanguage);
    settings.codePage = ReadInt(file, kCodePageSection, kCodePageKey, kDefaultCodePage);
    // Happens on every call, so loading again later in a run also switches the messages back to
    // English.
    IsChinese = false;
    return settings;
}

bool SaveMainSettings(const MainSettings &settings) {
    const std::string path = SettingsPath();
    // writeMutex is not recursive, so WriteText must not be called while it is held; the entries
    // share a single load and save instead.
    std::lock_guard lock(writeMutex);
    IniFile file = LoadForChange(path, true);
    const struct {
        const char16_t *section;
        const char16_t *key;
        std::u16string value;
    } entries[] = {
        {kAddressSection, kIpKey, FormatDottedAddress(settings.printerIp)},
        {kPortNameSection, kComNameKey, settings.comName},
        {kPortNameSection, kLptNameKey, settings.lptName},
        {kPrinterSetSection, kPortSelectKey, DecimalText(settings.portSelect)},
        {kPrinterSetSection, kPrinterSelectKey, DecimalText(settings.printerSelect)},
        {kPrinterSetSection, kBaudRateKey, DecimalText(static_cast<int>(settings.baudRate))},
        {kLanguageSection, kLanguageKey, DecimalText(settings.language)},
    };
    // A value that cannot be stored is skipped; the others are still saved.
    bool set = true;
    for (const auto &entry : entries) {
        // Set stands to the left of && so that it still runs for the remaining entries after one
        // has failed.
        set = file.Set(entry.section, entry.key, entry.value) && set;
    }
    // Save comes first for the same reason: the entries that were accepted are written even when
    // set is false, though the result is then false.
    return file.Save(path) && set;
}

uint32_t ParseDottedAddress(const std::u16string &text) {
    // The ANSI code page holds ASCII as it is; only other text needs its converter, and
    // loading that is a good part of the main window's start.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
    const std::string bytes =
        ascii ? std::string(text.begin(), text.end()) : ToCodePage(text, kAnsiCodePage);
    return ntohl(inet_addr(bytes.c_str()));
}

std::u16string FormatDottedAddress(uint32_t address) {
    // Takes the address in host order, highest byte first. For 0xC0A87B64 the shift by 16 leaves
    // 0xC0A8, and the mask keeps 0xA8, which is 168.
    const std::string text =
        std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) +
        "." + std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
    return std::u16string(text.begin(), text.end());
}
