#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An initialisation file held as its lines, read and changed the way the platform's
// profile functions do it: names match without regard to case, blanks around keys and
// values do not count, matching quotes round a value are dropped, and only the first
// section and the first key of a name are seen.
//
// Every line keeps the bytes it was read with, so a change rewrites one line (or adds
// lines) and every other line goes back to the file byte for byte; the file keeps its
// encoding and byte-order marks.
class IniFile {
  public:
    enum class Encoding {
        Utf8,         // with or without a byte-order mark; a new file is UTF-8
        Utf16,        // little-endian, with a byte-order mark
        Windows1252,  // bytes that are not UTF-8
    };

    // A missing or unreadable file gives an empty document.
    static IniFile Load(const std::string &path);
    static IniFile FromBytes(std::string_view bytes);

    Encoding encoding() const { return encoding_; }

    // The value of the first key of that name in the first section of that name.
    std::optional<std::u16string> Find(std::u16string_view section, std::u16string_view key) const;
    // False, with the document unchanged, when a name or the value cannot be stored in
    // one line (a line break or a 00 anywhere, an empty name, a section with "]", a key
    // with "=", a key that would read as a section) or in the file's encoding (a
    // character Windows-1252 lacks, an unpaired surrogate in UTF-8, a change after which
    // a Windows-1252 file would read as UTF-8).
    bool Set(std::u16string_view section, std::u16string_view key, std::u16string_view value);

    // Through a temporary file in the same folder that replaces the old one only when it
    // is completely on disk.
    bool Save(const std::string &path) const;
    std::string ToBytes() const;

  private:
    struct Line {
        std::string bytes;      // as in the file, line end included
        std::u16string text;    // as read, without the line end, up to a 00
        std::u16string ending;  // "\r\n", "\n" or, on an unterminated last line, empty
    };

    size_t FindSection(std::u16string_view section) const;
    size_t SectionEnd(size_t header) const;
    std::optional<std::string> Encode(std::u16string_view text) const;
    // Nothing when the text cannot be encoded in the file's encoding.
    std::optional<Line> MakeLine(std::u16string text, std::u16string ending) const;
    // False when the line before cannot be given the line end it lacks.
    bool Insert(size_t position, Line line);
    // Set on this document, which may be left half changed when it fails.
    bool Change(std::u16string_view section, std::u16string_view key, std::u16string_view value);
    bool ReadsAsAnotherEncoding() const;

    Encoding encoding_ = Encoding::Utf8;
    std::string byteOrderMarks_;  // every mark at the start of the file, kept as it was
    std::vector<Line> lines_;
    std::u16string newline_ = u"\n";
};

// Writes bytes to path so that the file is either the old one or completely the new one.
bool WriteFileAtomically(const std::string &path, std::string_view bytes);
