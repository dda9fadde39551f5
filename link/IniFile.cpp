#include "link/IniFile.h"

#include "link/Conversions.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

constexpr std::u16string_view kBlanks = u" \t\r\v\f";

std::u16string_view Trim(std::u16string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::u16string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    UErrorCode error = U_ZERO_ERROR;
    return u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                            static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &error) == 0 &&
           U_SUCCESS(error);
}

// "[name]" with anything after the last "]" ignored, as the profile reader does.
std::optional<std::u16string_view> SectionName(std::u16string_view line) {
    const std::u16string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() != u'[') {
        return std::nullopt;
    }
    const size_t close = trimmed.rfind(u']');
    if (close == 0 || close == std::u16string_view::npos) {
        return std::nullopt;
    }
    return Trim(trimmed.substr(1, close - 1));
}

struct KeyLine {
    std::u16string_view key;
    std::u16string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::u16string_view line) {
    if (SectionName(line)) {
        return std::nullopt;
    }
    const size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos) {
        return std::nullopt;
    }
    return KeyLine{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

std::u16string_view Unquote(std::u16string_view value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool Storable(std::u16string_view text) {
    return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) == std::u16string_view::npos;
}

std::u16string DecodeFileText(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
        static_cast<uint8_t>(bytes[1]) == 0xFE) {
        std::u16string text;
        text.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                          (static_cast<uint8_t>(bytes[i + 1]) << 8));
        }
        return text;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    if (IsValidUtf8(bytes)) {
        return FromUtf8(bytes);
    }
    // Line by line, as the code-page reading ends a text at a 00 byte.
    std::u16string text;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        const bool terminated = end != std::string_view::npos;
        if (!terminated) {
            end = bytes.size();
        }
        text += FromCodePage(bytes.substr(start, end - start), kAnsiCodePage);
        if (terminated) {
            text += u'\n';
        }
        start = end + 1;
    }
    return text;
}

// Anything but a readable regular file (missing, a folder, a device) reads as empty, so
// every key gives its default.
std::string ReadWholeFile(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string bytes;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        char buffer[8192];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                if (got < 0) {
                    bytes.clear();
                }
                break;
            }
            bytes.append(buffer, static_cast<size_t>(got));
        }
    }
    close(fd);
    return bytes;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A file name of its own in the target's folder, created exclusively so that the umask
// gives a new file its usual permissions.
int CreateTemporaryBeside(const std::string &target, std::string &temporary) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "." + name + "." + std::to_string(getpid()) + "." +
                    std::to_string(counter.fetch_add(1)) + ".tmp";
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// A symbolic link stays a link: the file it points to is the one replaced.
std::optional<std::string> ResolveTarget(const std::string &path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return path;
    }
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        return std::nullopt;
    }
    return std::string(resolved);
}

}  // namespace

IniFile IniFile::Load(const std::string &path) {
    return FromBytes(ReadWholeFile(path));
}

IniFile IniFile::FromBytes(std::string_view bytes) {
    IniFile file;
    const std::u16string text = DecodeFileText(bytes);
    size_t start = 0;
    bool newlineChosen = false;
    while (start < text.size()) {
        const size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) {
            file.lines_.push_back({text.substr(start), u""});
            break;
        }
        const bool crlf = end > start && text[end - 1] == u'\r';
        const size_t textEnd = crlf ? end - 1 : end;
        file.lines_.push_back({text.substr(start, textEnd - start), crlf ? u"\r\n" : u"\n"});
        if (!newlineChosen) {
            file.newline_ = file.lines_.back().ending;
            newlineChosen = true;
        }
        start = end + 1;
    }
    return file;
}

size_t IniFile::FindSection(std::u16string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i].text);
        if (name && SameName(*name, section)) {
            return i;
        }
    }
    return lines_.size();
}

size_t IniFile::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i].text)) {
        ++i;
    }
    return i;
}

std::optional<std::u16string> IniFile::Find(std::u16string_view section,
                                            std::u16string_view key) const {
    const size_t header = FindSection(section);
    if (header == lines_.size()) {
        return std::nullopt;
    }
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        const auto entry = ParseKeyLine(lines_[i].text);
        if (entry && SameName(entry->key, key)) {
            return std::u16string(Unquote(entry->value));
        }
    }
    return std::nullopt;
}

void IniFile::Insert(size_t position, std::u16string text) {
    if (position > 0 && lines_[position - 1].ending.empty()) {
        lines_[position - 1].ending = newline_;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(position),
                  Line{std::move(text), newline_});
}

bool IniFile::Set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    const std::u16string_view sectionName = Trim(section);
    const std::u16string_view keyName = Trim(key);
    if (sectionName.empty() || keyName.empty() ||
        sectionName.find(u']') != std::u16string_view::npos || !Storable(sectionName) ||
        !Storable(keyName) || !Storable(value) || keyName.find(u'=') != std::u16string_view::npos ||
        keyName.starts_with(u'[')) {
        return false;
    }
    const size_t header = FindSection(sectionName);
    if (header == lines_.size()) {
        Insert(lines_.size(), u"[" + std::u16string(sectionName) + u"]");
        Insert(lines_.size(), std::u16string(keyName) + u"=" + std::u16string(value));
        return true;
    }
    const size_t end = SectionEnd(header);
    size_t lastFilled = header;
    for (size_t i = header + 1; i < end; ++i) {
        const auto entry = ParseKeyLine(lines_[i].text);
        if (entry && SameName(entry->key, keyName)) {
            lines_[i].text = std::u16string(entry->key) + u"=" + std::u16string(value);
            return true;
        }
        if (!Trim(lines_[i].text).empty()) {
            lastFilled = i;
        }
    }
    // After the section's last line, before the blank lines that part it from the next.
    Insert(lastFilled + 1, std::u16string(keyName) + u"=" + std::u16string(value));
    return true;
}

std::string IniFile::ToBytes() const {
    std::u16string text;
    for (const Line &line : lines_) {
        text += line.text;
        text += line.ending;
    }
    return ToUtf8(text);
}

bool IniFile::Save(const std::string &path) const {
    return WriteFileAtomically(path, ToBytes());
}

bool WriteFileAtomically(const std::string &path, std::string_view bytes) {
    const std::optional<std::string> target = ResolveTarget(path);
    if (!target) {
        return false;
    }
    std::string temporary;
    const int fd = CreateTemporaryBeside(*target, temporary);
    if (fd < 0) {
        return false;
    }
    struct stat old {};
    bool ok = true;
    if (stat(target->c_str(), &old) == 0) {
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target->c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // Makes the rename itself last through a power cut; the new file is in place either
    // way, so a folder that cannot be synced does not undo the write.
    const size_t slash = target->rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target->substr(0, slash + 1);
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}
