#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An initialisation file held as its lines, read and changed the way the platform's
// profile functions do it: names match without regard to case, blanks around keys and
// values do not count, matching quotes round a value are dropped, and only the first
// section and the first key of a name are seen. A change rewrites one line or adds
// lines; every other line stays as it was.
class IniFile {
  public:
    // A missing or unreadable file gives an empty document. UTF-8 (with or without a
    // byte-order mark) and UTF-16LE with a byte-order mark are read as such; bytes that
    // are not UTF-8 are read as Windows-1252.
    static IniFile Load(const std::string &path);
    static IniFile FromBytes(std::string_view bytes);

    // The value of the first key of that name in the first section of that name.
    std::optional<std::u16string> Find(std::u16string_view section, std::u16string_view key) const;
    // False, with the document unchanged, when a name or the value cannot be stored in
    // one line: a line break or a 00 anywhere, an empty name, a section with "]", a key with "=", a
    // key that would read as a section.
    bool Set(std::u16string_view section, std::u16string_view key, std::u16string_view value);

    // UTF-8, through a temporary file in the same folder that replaces the old one only
    // when it is completely on disk.
    bool Save(const std::string &path) const;
    std::string ToBytes() const;

  private:
    struct Line {
        std::u16string text;
        std::u16string ending;  // "\r\n", "\n" or, on an unterminated last line, empty
    };

    size_t FindSection(std::u16string_view section) const;
    size_t SectionEnd(size_t header) const;
    void Insert(size_t position, std::u16string text);

    std::vector<Line> lines_;
    std::u16string newline_ = u"\n";
};

// Writes bytes to path so that the file is either the old one or completely the new one.
bool WriteFileAtomically(const std::string &path, std::string_view bytes);
