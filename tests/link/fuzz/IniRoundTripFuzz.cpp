// libFuzzer target: any Printer.ini read and written back unchanged is byte for byte the
// same file; after one key is set, every other line is still there byte for byte, at
// most the set line and the lines it needs are new, and the key reads back as set. A
// refused value leaves the file as it was.
#include "link/IniFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Change {
    const char16_t *section;
    const char16_t *key;
    const char16_t *value;
};

// Values the file's encodings hold in different ways: ASCII, Latin, Chinese, a pair.
constexpr std::array<Change, 6> kChanges = {{
    {u"QR", u"Scale", u"7"},
    {u"SET", u"BtName", u"Impressão"},
    {u"SET", u"BtName", u"打印机"},
    {u"Printer Set", u"Port Select", u"0"},
    {u"NET", u"SSID", u"😀 wifi"},
    {u"New Section", u"Key", u"a=b;c"},
}};

// The file's lines with their line ends, after its byte-order marks, split the way the
// encoding puts its line feeds.
std::vector<std::string_view> Lines(std::string_view bytes, IniFile::Encoding encoding) {
    const std::string_view mark =
        encoding == IniFile::Encoding::Utf16 ? std::string_view("\xFF\xFE") : "\xEF\xBB\xBF";
    while (bytes.starts_with(mark)) {
        bytes.remove_prefix(mark.size());
    }
    const size_t unit = encoding == IniFile::Encoding::Utf16 ? 2 : 1;
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t at = 0; at + unit <= bytes.size(); at += unit) {
        if (bytes[at] == '\n' && (unit == 1 || bytes[at + 1] == '\0')) {
            lines.push_back(bytes.substr(start, at + unit - start));
            start = at + unit;
        }
    }
    if (start < bytes.size()) {
        lines.push_back(bytes.substr(start));
    }
    return lines;
}

void CheckOnlyTheChangeIsNew(std::string_view before, std::string_view after,
                             IniFile::Encoding encoding) {
    const auto a = Lines(before, encoding);
    const auto b = Lines(after, encoding);
    size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) {
        ++prefix;
    }
    size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
        ++suffix;
    }
    const size_t removed = a.size() - prefix - suffix;
    const size_t added = b.size() - prefix - suffix;
    // One line rewritten, or up to two lines added (a section header and the key).
    Require(removed <= 1 && added <= removed + 2);
    // Lines added after an unended last line give it its line end, and only that.
    if (removed == 1 && added > 1) {
        Require(b[prefix].starts_with(a[prefix]) && prefix + 1 == a.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const Change &change = kChanges[data[0] % kChanges.size()];
    const std::string_view original(reinterpret_cast<const char *>(data + 1), size - 1);
    IniFile file = IniFile::FromBytes(original);
    Require(file.ToBytes() == original);
    const IniFile::Encoding encoding = file.encoding();
    if (!file.Set(change.section, change.key, change.value)) {
        Require(file.ToBytes() == original);
        return 0;
    }
    const std::string written = file.ToBytes();
    Require(file.encoding() == encoding);
    CheckOnlyTheChangeIsNew(original, written, encoding);
    Require(file.Find(change.section, change.key) == std::u16string(change.value));
    Require(IniFile::FromBytes(written).Find(change.section, change.key) ==
            std::u16string(change.value));
    return 0;
}
