/*
 * Splits an ini document into lines that hold both raw bytes and decoded text, finds keys in the
 * text and gives the bytes back for saving. Reading settles the encoding from the marks and the
 * bytes, and that encoding then governs how new lines are encoded. A change is made on a copy: the
 * line is found or its place chosen, its new text encoded, and the copy takes over only if all of
 * that worked. Saving writes the joined bytes to a temporary file beside the target and renames it
 * over the target.
 */
#include "link/IniFile.h"

#include "link/Conversions.h"
#include "platform/RegularFiles.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>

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

// Uses full case folding without a locale, so "ß" equals "ss" and the lengths may differ. A
// comparison that fails counts as a mismatch.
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
    // "[a]b] x" gives "a]b". "[]" gives an empty name, not nothing, so it still ends the section
    // before it.
    return Trim(trimmed.substr(1, close - 1));
}

struct KeyLine {
    std::u16string_view key;
    std::u16string_view value;
};

// Splits at the first "=", so "a=b=c" has the value "b=c". Headers are ruled out first because
// "[a=b]" holds one too. A leading semicolon gets no special treatment: ";a=1" has the key ";a".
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
    // The length is given because the 00 would otherwise end the set of characters after two.
    return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) == std::u16string_view::npos;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

// Every copy of the mark at the start: a file written twice with a mark can have two.
std::string TakeMarks(std::string_view &bytes, std::string_view mark) {
    std::string marks;
    while (bytes.starts_with(mark)) {
        marks += mark;
        bytes.remove_prefix(mark.size());
    }
    return marks;
}

// Low byte first: 41 30 gives 0x3041. The casts stop a signed char such as E9 from spreading its
// sign into the high bits. at + 1 must be inside bytes.
char16_t Utf16Unit(std::string_view bytes, size_t at) {
    return static_cast<char16_t>(static_cast<uint8_t>(bytes[at]) |
                                 (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

bool HasUnpairedSurrogate(std::u16string_view text) {
    for (size_t i = 0; i < text.size();) {
        UChar32 c = 0;
        U16_NEXT(text.data(), i, text.size(), c);
        if (U_IS_SURROGATE(c)) {
            return true;
        }
    }
    return false;
}

// The line's own text: without its line end, and up to a 00, which ends a text for the
// profile functions in every encoding.
std::u16string WithoutEnding(std::u16string text, std::u16string &ending) {
    if (text.ends_with(u"\r\n")) {
        ending = u"\r\n";
    } else if (text.ends_with(u'\n')) {
        ending = u"\n";
    }
    // ending must come in empty, since a line without a line end leaves it as it was.
    text.resize(text.size() - ending.size());
    return text.substr(0, text.find(u'\0'));
}

bool HasByteAbove127(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<uint8_t>(byte) >= 0x80; });
}

// Anything but a readable regular file (missing, a folder, a device) reads as empty, so
// every key gives its default.
std::string ReadWholeFile(const std::string &path) {
    FileContents file = ReadRegularFile(path, std::numeric_limits<uint64_t>::max());
    return file.status == FileReadStatus::Read ? std::move(file.bytes) : std::string();
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A call may take only part, say 4 of 10 bytes, so the loop goes on with the rest; an
        // interrupted call is repeated.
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
    // Shared by all threads: with the process number it gives each attempt a name of its own in
    // this process.
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Same folder, because rename cannot move a file to another file system. "/a/P.ini" gives,
        // for example, "/a/.P.ini.812.0.tmp".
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
    // Fails for a link that points nowhere, so the write is refused rather than the link replaced.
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
    if (bytes.starts_with(kUtf16Mark)) {
        file.encoding_ = Encoding::Utf16;
        file.byteOrderMarks_ = TakeMarks(bytes, kUtf16Mark);
    } else {
        file.byteOrderMarks_ = TakeMarks(bytes, kUtf8Mark);
        // Judged after the marks are off. Plain ASCII and an empty file count as UTF-8.
        file.encoding_ = IsValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1252;
    }
    const size_t unit = file.encoding_ == Encoding::Utf16 ? 2 : 1;
    size_t start = 0;
    bool newlineChosen = false;
    while (start < bytes.size()) {
        // A line runs to its line feed (a whole 0A 00 unit in UTF-16); a last odd byte of
        // a UTF-16 file stays with the last line's bytes.
        size_t end = start;
        // Stepping by whole units keeps a 0A that is half of another character from ending the
        // line: U+0A41 is 41 0A, U+010A is 0A 01.
        while (end + unit <= bytes.size() &&
               !(bytes[end] == '\n' && (unit == 1 || bytes[end + 1] == '\0'))) {
            end += unit;
        }
        end = end + unit <= bytes.size() ? end + unit : bytes.size();
        Line line;
        line.bytes = std::string(bytes.substr(start, end - start));
        std::u16string text;
        switch (file.encoding_) {
            case Encoding::Utf16:
                for (size_t i = 0; i + 1 < line.bytes.size(); i += 2) {
                    text += Utf16Unit(line.bytes, i);
                }
                line.text = WithoutEnding(std::move(text), line.ending);
                break;
            case Encoding::Utf8:
                line.text = WithoutEnding(FromUtf8(line.bytes), line.ending);
                break;
            case Encoding::Windows1252: {
                std::string_view content(line.bytes);
                // Taken from the bytes, because FromCodePage stops at a 00 and would lose a line
                // end after it.
                line.ending = content.ends_with("\r\n") ? u"\r\n"
                              : content.ends_with('\n') ? u"\n"
                                                        : u"";
                content.remove_suffix(line.ending.size());
                line.text = FromCodePage(content, kAnsiCodePage);
                break;
            }
        }
        if (!newlineChosen && !line.ending.empty()) {
            file.newline_ = line.ending;
            newlineChosen = true;
        }
        file.lines_.push_back(std::move(line));
        start = end;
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

// Any header ends the section, even one of the same name, whose keys are therefore not seen.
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

std::optional<std::string> IniFile::Encode(std::u16string_view text) const {
    switch (encoding_) {
        case Encoding::Utf16: {
            std::string bytes;
            bytes.reserve(text.size() * 2);
            for (const char16_t unit : text) {
                bytes += static_cast<char>(unit & 0xFF);
                bytes += static_cast<char>(unit >> 8);
            }
            return bytes;
        }
        case Encoding::Utf8:
            // Checked first because ToUtf8 would turn it into U+FFFD and change the value
            // silently.
            if (HasUnpairedSurrogate(text)) {
                return std::nullopt;
            }
            return ToUtf8(text);
        case Encoding::Windows1252:
            // ToCodePage would put "?" in place of such a character, so the text is refused
            // instead.
            if (!CharactersOutsideCodePage(text, kAnsiCodePage).empty()) {
                return std::nullopt;
            }
            return ToCodePage(text, kAnsiCodePage);
    }
    return std::nullopt;
}

std::optional<IniFile::Line> IniFile::MakeLine(std::u16string text, std::u16string ending) const {
    std::optional<std::string> bytes = Encode(text + ending);
    if (!bytes) {
        return std::nullopt;
    }
    return Line{std::move(*bytes), std::move(text), std::move(ending)};
}

bool IniFile::Insert(size_t position, Line line) {
    // Only the last line can lack a line end, so this concerns adding at the end: "a=1" followed
    // by a new "b=2" would otherwise become "a=1b=2".
    if (position > 0 && lines_[position - 1].ending.empty()) {
        Line &before = lines_[position - 1];
        // A stray last byte of a UTF-16 file would put every unit after it out of step.
        if (encoding_ == Encoding::Utf16 && before.bytes.size() % 2 != 0) {
            return false;
        }
        before.bytes += *Encode(newline_);
        before.ending = newline_;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(position), std::move(line));
    return true;
}

bool IniFile::Set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    // Change may fail halfway and the encoding test needs the finished result, so both work on a
    // copy.
    IniFile changed = *this;
    if (!changed.Change(section, key, value) || changed.ReadsAsAnotherEncoding()) {
        return false;
    }
    *this = std::move(changed);
    return true;
}

// A Windows-1252 file whose only bytes that are not UTF-8 were on the changed line would
// be read as UTF-8 next time, and its other letters would change meaning.
bool IniFile::ReadsAsAnotherEncoding() const {
    if (encoding_ != Encoding::Windows1252) {
        return false;
    }
    // FromBytes also tests without the marks. Example: one line holds E9, another C3 A9, read as
    // "Ã©"; once the E9 is replaced by ASCII, the file passes as UTF-8 and C3 A9 would read as
    // "é".
    const std::string bytes = ToBytes().substr(byteOrderMarks_.size());
    return IsValidUtf8(bytes) && HasByteAbove127(bytes);
}

bool IniFile::Change(std::u16string_view section, std::u16string_view key,
                     std::u16string_view value) {
    // Reading trims names, so they are compared and stored trimmed; the value is stored as given,
    // and blanks at its ends are read back only inside quotes.
    const std::u16string_view sectionName = Trim(section);
    const std::u16string_view keyName = Trim(key);
    // A key starting with "[" could form a header: "[a" with the value "b]" would read as the
    // section "a=b".
    if (sectionName.empty() || keyName.empty() ||
        sectionName.find(u']') != std::u16string_view::npos || !Storable(sectionName) ||
        !Storable(keyName) || !Storable(value) || keyName.find(u'=') != std::u16string_view::npos ||
        keyName.starts_with(u'[')) {
        return false;
    }
    const size_t header = FindSection(sectionName);
    if (header == lines_.size()) {
        // Both lines are made before either goes in, so text that cannot be encoded adds no header
        // without its key.
        auto headerLine = MakeLine(u"[" + std::u16string(sectionName) + u"]", newline_);
        auto keyLine = MakeLine(std::u16string(keyName) + u"=" + std::u16string(value), newline_);
        if (!headerLine || !keyLine) {
            return false;
        }
        // Only the first insertion can fail, and then before it changes anything.
        return Insert(lines_.size(), std::move(*headerLine)) &&
               Insert(lines_.size(), std::move(*keyLine));
    }
    const size_t end = SectionEnd(header);
    size_t lastFilled = header;
    for (size_t i = header + 1; i < end; ++i) {
        const auto entry = ParseKeyLine(lines_[i].text);
        if (entry && SameName(entry->key, keyName)) {
            // Keeps the file's spelling of the key and its line end, but not blanks or quotes: "
            // Speed = '96'" set to 192 becomes "Speed=192".
            auto changed = MakeLine(std::u16string(entry->key) + u"=" + std::u16string(value),
                                    lines_[i].ending);
            if (!changed) {
                return false;
            }
            lines_[i] = std::move(*changed);
            return true;
        }
        // With the header on 0, a key on 1, a blank on 2 and the next header on 3, lastFilled ends
        // as 1 and the new line goes in at 2.
        if (!Trim(lines_[i].text).empty()) {
            lastFilled = i;
        }
    }
    // After the section's last line, before the blank lines that part it from the next.
    auto added = MakeLine(std::u16string(keyName) + u"=" + std::u16string(value), newline_);
    return added && Insert(lastFilled + 1, std::move(*added));
}

std::string IniFile::ToBytes() const {
    std::string bytes = byteOrderMarks_;
    for (const Line &line : lines_) {
        // Each input byte sits in the marks or in one line, so an unchanged document gives back
        // what was read.
        bytes += line.bytes;
    }
    return bytes;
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
    // An existing file passes its permission bits on to its replacement; a new one keeps what the
    // umask left.
    if (stat(target->c_str(), &old) == 0) {
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    }
    // The data must be on disk before the rename, or a power cut could leave the new name on an
    // incomplete file.
    ok = ok && WriteAll(fd, bytes) && fsync(fd) == 0;
    // close stands first so that it runs even after a failure; its own error also counts.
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
