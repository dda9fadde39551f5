/*
 * Checks reading and writing of the Printer.ini settings file on real files in temporary folders,
 * from single keys to the main window's settings as a whole, then dotted addresses and the choice
 * of the folder the file lives in. Calls that name no path work on one folder held for the whole
 * process, so the fixtures set it before such calls and it stays set until the next
 * SetSettingsFolder. The tests put raw bytes on disk, run a reader or writer, and often compare
 * the resulting bytes, which shows changes that reading back would hide. Tables of named cases
 * feed the parameterised tests. The location tests also change environment variables, which their
 * fixture restores.
 */
#include "link/Settings.h"

#include "link/StatusText.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

namespace {

// Binary mode keeps line ends and zero bytes as they are on disk. A file that cannot be opened
// gives an empty string, so a missing file and an empty one look alike here.
std::string ReadFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Replaces the old content, and writes by length so that a zero byte inside the text does not end
// it. The stream is flushed and closed on return, so the code under test sees the whole file.
void WriteFile(const std::string &path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The order of a directory iteration is unspecified, so the names are sorted to allow comparison
// with a fixed list. Hidden files are listed too, which lets the tests notice leftover temporary
// files.
std::vector<std::string> FolderEntries(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each test keeps Printer.ini in a folder of its own.
class SettingsFile : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so the shared settings folder is pointed at a
    // fresh temporary folder before the test body runs, replacing whatever an earlier test set.
    void SetUp() override { SetSettingsFolder(folder.path()); }
    std::string Path() const { return folder.file("Printer.ini"); }
    void Write(std::string_view bytes) const { WriteFile(Path(), bytes); }
    std::string Contents() const { return ReadFile(Path()); }

    TempFolder folder;
};

// ---------------------------------------------------------------------------------------
// Main window settings

TEST_F(SettingsFile, FirstRunGivesTheDefaultsAndEnglish) {
    // Starts from the opposite value, so the check further down proves that loading clears the
    // flag and not just that it was already false.
    IsChinese = true;
    const MainSettings settings = LoadMainSettings();
    // The first octet sits in the top byte: C0.A8.7B.64 is 192.168.123.100.
    EXPECT_EQ(settings.printerIp, 0xC0A87B64u);
    EXPECT_EQ(settings.comName, u"COM1");
    EXPECT_EQ(settings.lptName, u"LPT1");
    EXPECT_EQ(settings.portSelect, 3);
    EXPECT_EQ(settings.printerSelect, 2);
    EXPECT_EQ(settings.baudRate, 9600u);
    EXPECT_EQ(settings.language, 1);
    EXPECT_EQ(settings.codePage, 936);
    EXPECT_FALSE(IsChinese);
    EXPECT_FALSE(std::filesystem::exists(Path())) << "reading must not create the file";
}

TEST_F(SettingsFile, LoadsEveryKeyAndStillStartsInEnglish) {
    // Apart from Language, each value differs from its default, so a key that was skipped or
    // looked up under the wrong name would fail the comparison.
    Write(
        "[Printer Address]\nIP=10.20.30.40\n[Port Name]\nCom Name=COM7\nLpt Name=LPT3\n"
        "[Printer Set]\nPort Select=1\nPrinter Select=0\nBaudRate Select=128000\n"
        "[Language Select]\nLanguage=1\n[CodePage Select]\nCodePage=860\n");
    IsChinese = true;
    const MainSettings settings = LoadMainSettings();
    EXPECT_EQ(settings.printerIp, 0x0A141E28u);
    EXPECT_EQ(settings.comName, u"COM7");
    EXPECT_EQ(settings.lptName, u"LPT3");
    EXPECT_EQ(settings.portSelect, 1);
    EXPECT_EQ(settings.printerSelect, 0);
    EXPECT_EQ(settings.baudRate, 128000u);
    EXPECT_EQ(settings.language, 1);
    EXPECT_EQ(settings.codePage, 860);
    EXPECT_FALSE(IsChinese);
}

TEST_F(SettingsFile, AddressThatIsNotDottedGivesAllOnes) {
    Write("[Printer Address]\nIP=letters\n");
    EXPECT_EQ(LoadMainSettings().printerIp, 0xFFFFFFFFu);
}

TEST_F(SettingsFile, MainTextsKeepThirtyNineCharacters) {
    // Fifty characters come back as 39, which is what a buffer of 40 leaves; the MainWindowBuffer
    // case below uses the same size.
    Write("[Port Name]\nCom Name=" + std::string(50, 'C') + "\n");
    EXPECT_EQ(LoadMainSettings().comName, std::u16string(39, u'C'));
}

TEST_F(SettingsFile, SaveWritesTheKeysInOrderWithoutCodePage) {
    MainSettings settings;
    settings.printerIp = 0x0A010203;
    settings.comName = u"COM3";
    settings.lptName = u"LPT2";
    settings.portSelect = 1;
    settings.printerSelect = 0;
    settings.baudRate = 115200;
    settings.language = 0;
    // Differs from the default of 936 on purpose: saving does not store the code page, so the load
    // at the end must give 936 and not 860.
    settings.codePage = 860;
    ASSERT_TRUE(SaveMainSettings(settings));
    EXPECT_EQ(Contents(),
              "[Printer Address]\nIP=10.1.2.3\n[Port Name]\nCom Name=COM3\nLpt Name=LPT2\n"
              "[Printer Set]\nPort Select=1\nPrinter Select=0\nBaudRate Select=115200\n"
              "[Language Select]\nLanguage=0\n");
    // The second save meets a file that already holds these keys, so it replaces values where the
    // first one added lines.
    settings.language = 1;
    ASSERT_TRUE(SaveMainSettings(settings));
    const MainSettings loaded = LoadMainSettings();
    EXPECT_EQ(loaded.printerIp, settings.printerIp);
    EXPECT_EQ(loaded.comName, settings.comName);
    EXPECT_EQ(loaded.baudRate, settings.baudRate);
    EXPECT_EQ(loaded.language, 1);
    EXPECT_EQ(loaded.codePage, 936);
}

// A name with a line break would otherwise write keys of its own into the file.
TEST_F(SettingsFile, SaveSkipsAValueThatWouldBreakTheLine) {
    MainSettings settings;
    // Written as it stands, this text would add a second [Printer Set] section with a port of its
    // own to the file.
    settings.comName = u"COM1\r\n[Printer Set]\r\nPort Select=0";
    EXPECT_FALSE(SaveMainSettings(settings));
    const MainSettings loaded = LoadMainSettings();
    // Still the default of 3; a 0 here would mean that the text inside the name had been read as a
    // key.
    EXPECT_EQ(loaded.portSelect, 3);
    EXPECT_EQ(loaded.comName, u"COM1");
    // The loaded name is COM1 whether the key was stored or is missing, since that is its default.
    // Reading with a different default shows that the key was left out.
    EXPECT_EQ(ReadIniText(u"Port Name", u"Com Name", u"absent"), u"absent");
    // Lpt Name is saved after Com Name, so finding it shows that a refused value makes the save
    // return false without stopping the keys that follow.
    EXPECT_EQ(ReadIniText(u"Port Name", u"Lpt Name", u""), u"LPT1");
}

// ---------------------------------------------------------------------------------------
// Profile reading

struct TextCase {
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters, digits or underscores. The same holds for the other case tables.
    const char *name;
    std::string file;
    std::u16string section;
    std::u16string key;
    std::u16string expected;  // the default is u"default"
};

// GoogleTest finds this overload by the argument's type and uses it in its messages; without it a
// failing case would be shown as a dump of the struct's bytes.
void PrintTo(const TextCase &c, std::ostream *os) {
    *os << c.name;
}

// SettingsFile already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in Test a second time.
class ReadIniTextTest : public SettingsFile, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ReadIniTextTest, ReadsAsTheProfileFunctionsDo) {
    const TextCase &c = GetParam();
    Write(c.file);
    EXPECT_EQ(ReadIniText(c.section, c.key, u"default"), c.expected);
}

// Blanks around names and values go first, then one matching pair of quotes, so blanks inside the
// quotes survive. A present but empty value is returned as empty, not as the default. In
// Windows1252File the byte E3 followed by "o" is not valid UTF-8, so the whole file is read as
// Windows-1252, where 80 is the euro sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadIniTextTest,
    ::testing::Values(
        TextCase{"NamesIgnoreCase", "[printer SET]\nPORT select=1\n", u"Printer Set",
                 u"Port Select", u"1"},
        TextCase{"BlanksTrimmed", "  [ SET ]  \n \t BtName   =   My Printer \t \n", u"SET",
                 u"BtName", u"My Printer"},
        TextCase{"DoubleQuotesDropped", "[SET]\nBtName=\"  two  \"\n", u"SET", u"BtName",
                 u"  two  "},
        TextCase{"SingleQuotesDropped", "[SET]\nBtName='x'\n", u"SET", u"BtName", u"x"},
        TextCase{"MismatchedQuotesKept", "[SET]\nBtName=\"x'\n", u"SET", u"BtName", u"\"x'"},
        TextCase{"LoneQuoteKept", "[SET]\nBtName=\"\n", u"SET", u"BtName", u"\""},
        TextCase{"FirstKeyWins", "[SET]\nKEY=first\nkey=second\n", u"SET", u"Key", u"first"},
        TextCase{"FirstSectionWins", "[NET]\nKEY=first\n[net]\nKEY=second\n", u"NET", u"KEY",
                 u"first"},
        TextCase{"EmptyValueIsNotTheDefault", "[SET]\nBtName=\n", u"SET", u"BtName", u""},
        TextCase{"EqualsInValue", "[SET]\nBtPinKey=a=b\n", u"SET", u"BtPinKey", u"a=b"},
        TextCase{"CrLfLines", "[QR]\r\nScale=4\r\n", u"QR", u"Scale", u"4"},
        TextCase{"TextAfterSectionIgnored", "[QR] ; codes\nScale=4\n", u"QR", u"Scale", u"4"},
        TextCase{"KeyInOtherSection", "[SET]\nScale=4\n[QR]\n", u"QR", u"Scale", u"default"},
        TextCase{"KeyBeforeAnySection", "Scale=4\n[QR]\n", u"QR", u"Scale", u"default"},
        TextCase{"CommentedKey", "[QR]\n;Scale=4\n", u"QR", u"Scale", u"default"},
        TextCase{"MissingSection", "[SET]\n", u"QR", u"Scale", u"default"},
        TextCase{"EmptyFile", "", u"QR", u"Scale", u"default"},
        TextCase{"Utf8Value", "[SET]\nBtName=Impress\xC3\xA3o \xE6\x89\x93\n", u"SET", u"BtName",
                 u"Impressão 打"},
        TextCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF[SET]\nBtName=x\n", u"SET", u"BtName", u"x"},
        TextCase{"Windows1252File", "[SET]\nBtName=Impress\xE3o \x80\n", u"SET", u"BtName",
                 u"Impressão €"}),
    [](const ::testing::TestParamInfo<TextCase> &info) { return info.param.name; });

TEST_F(SettingsFile, ReadsUtf16FileWithByteOrderMark) {
    const std::u16string text = u"[SET]\r\nBtName=Impressão 打印\r\n[QR]\r\nScale=7\r\n";
    std::string bytes = "\xFF\xFE";
    // Low byte first: "[" becomes 5B 00 and 打, which is U+6253, becomes 53 62. The zero bytes this
    // produces are why the text is built byte by byte in a std::string.
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    Write(bytes);
    EXPECT_EQ(ReadIniText(u"SET", u"BtName", u""), u"Impressão 打印");
    EXPECT_EQ(ReadIniInt(u"QR", u"Scale", 0), 7);
}

struct IntCase {
    const char *name;
    std::string line;  // the line under [SET]; empty means no key at all
    int expected;      // the default is 77
};

void PrintTo(const IntCase &c, std::ostream *os) {
    *os << c.name;
}

class ReadIniIntTest : public SettingsFile, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ReadIniIntTest, ReadsSignAndLeadingDigits) {
    Write("[SET]\n" + GetParam().line + "\n");
    EXPECT_EQ(ReadIniInt(u"SET", u"BLMMAX", 77), GetParam().expected);
}

// Reading stops at the first character that is not a digit, so 12ab gives 12 and 0x1F gives the 0
// before the x. A value without leading digits is 0, while an empty or missing one gives the
// default of 77. 4294967295 is 2^32 - 1 and wraps to -1 in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadIniIntTest,
    ::testing::Values(
        IntCase{"Plain", "BLMMAX=300", 300}, IntCase{"Negative", "BLMMAX=-64", -64},
        IntCase{"Plus", "BLMMAX=+5", 5}, IntCase{"TrailingLetters", "BLMMAX=12ab", 12},
        IntCase{"LettersGiveZero", "BLMMAX=abc", 0}, IntCase{"HexIsNotRead", "BLMMAX=0x1F", 0},
        IntCase{"BlankAfterSign", "BLMMAX=- 5", 0}, IntCase{"Quoted", "BLMMAX=\"15\"", 15},
        IntCase{"Blanks", "BLMMAX =   7  ", 7},
        IntCase{"WrapsLikeThePlatform", "BLMMAX=4294967295", -1},
        IntCase{"EmptyGivesDefault", "BLMMAX=", 77}, IntCase{"MissingGivesDefault", "", 77}),
    [](const ::testing::TestParamInfo<IntCase> &info) { return info.param.name; });

struct BufferCase {
    const char *name;
    std::u16string value;
    // Counts UTF-16 units and includes one for the terminator, so at most bufferSize - 1 units of
    // the value come back.
    size_t bufferSize;
    std::u16string expected;
};

void PrintTo(const BufferCase &c, std::ostream *os) {
    *os << c.name;
}

class ReadIniTextBufferTest : public SettingsFile,
                              public ::testing::WithParamInterface<BufferCase> {};

TEST_P(ReadIniTextBufferTest, KeepsOneCharacterLessThanTheBuffer) {
    const BufferCase &c = GetParam();
    ASSERT_TRUE(WriteIniText(u"NET", u"SSID", c.value));
    EXPECT_EQ(ReadIniText(u"NET", u"SSID", u"", c.bufferSize), c.expected);
}

// In PairNotSplit, 126 letters and a surrogate pair make 128 units. Only 127 fit, which would
// leave half of the pair, so the whole pair is dropped and 126 remain. In MainWindowBuffer, 44
// characters are cut to 39, the last kept one being C.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadIniTextBufferTest,
    ::testing::Values(BufferCase{"Fits", std::u16string(127, u'x'), 128, std::u16string(127, u'x')},
                      BufferCase{"Cut", std::u16string(200, u'x'), 128, std::u16string(127, u'x')},
                      BufferCase{"MainWindowBuffer",
                                 u"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH", 40,
                                 u"abcdefghijklmnopqrstuvwxyz0123456789ABC"},
                      BufferCase{"PairNotSplit", std::u16string(126, u'a') + u"😀", 128,
                                 std::u16string(126, u'a')},
                      BufferCase{"OneCharacterBufferIsEmpty", u"abc", 1, u""}),
    [](const ::testing::TestParamInfo<BufferCase> &info) { return info.param.name; });

TEST_F(SettingsFile, DefaultIsCutToTheBufferToo) {
    // No size is passed, so this also fixes the default buffer at 128: of 130 characters, 127 are
    // kept. The limit holds for the caller's default as well as for text from the file.
    EXPECT_EQ(ReadIniText(u"SET", u"BtName", std::u16string(130, u'd')), std::u16string(127, u'd'));
}

// ---------------------------------------------------------------------------------------
// Writing

TEST_F(SettingsFile, SwitchByteC0IsStoredAsMinus64) {
    // C0 is 192, which as a signed byte is 192 - 256 = -64, and that is the number stored. Masking
    // the value read back with FF recovers the original byte.
    ASSERT_TRUE(WriteIniInt(u"SET", u"P80SW", static_cast<int8_t>(0xC0)));
    EXPECT_EQ(Contents(), "[SET]\nP80SW=-64\n");
    EXPECT_EQ(ReadIniInt(u"SET", u"P80SW", 0) & 0xFF, 0xC0);
}

// A rewritten line keeps the file's spelling of the key but loses its indent, the blanks around
// the equals sign and the text after the old value. A new key goes after the last non-blank line
// of its section, ahead of the blank line that separates it from the next. A new section goes to
// the end, once the unended last line has received a line end. New lines use the file's CR LF.
TEST_F(SettingsFile, WriteKeepsEveryOtherLine) {
    Write(
        "; Printer tools\r\n"
        "[Ports]\r\n"
        "COM3=/dev/ttyUSB0\r\n"
        "\r\n"
        "[set]\r\n"
        "  blmmax = 100 ; old\r\n"
        "# kept\r\n"
        "\r\n"
        "[Other]\r\n"
        "x=1");
    ASSERT_TRUE(WriteIniInt(u"SET", u"BLMMAX", 250));
    ASSERT_TRUE(WriteIniInt(u"SET", u"BLMWITCH", 10));
    ASSERT_TRUE(WriteIniText(u"QR", u"ECCLevel", u"25%"));
    EXPECT_EQ(Contents(),
              "; Printer tools\r\n"
              "[Ports]\r\n"
              "COM3=/dev/ttyUSB0\r\n"
              "\r\n"
              "[set]\r\n"
              "blmmax=250\r\n"
              "# kept\r\n"
              "BLMWITCH=10\r\n"
              "\r\n"
              "[Other]\r\n"
              "x=1\r\n"
              "[QR]\r\n"
              "ECCLevel=25%\r\n");
}

// Writing must pick the same line that reading would return, or a value just written would not be
// read back. The names match without regard to case, and the file's KEY stays as spelled although
// the caller passed Key.
TEST_F(SettingsFile, WriteChangesOnlyTheFirstKeyOfTheFirstSection) {
    Write("[NET]\nKEY=a\nkey=b\n[net]\nKEY=c\n");
    ASSERT_TRUE(WriteIniText(u"net", u"Key", u"new"));
    EXPECT_EQ(Contents(), "[NET]\nKEY=new\nkey=b\n[net]\nKEY=c\n");
}

// UTF-16 little-endian bytes of a text.
std::string Utf16(std::u16string_view text) {
    std::string bytes;
    // Works unit by unit without checking pairs, so an unpaired surrogate passes through
    // unchanged. No byte-order mark is added; the cases put FF FE in front themselves, twice where
    // a doubled mark is wanted.
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// A write changes the one line it was asked to change, or adds lines; every other line
// stays byte for byte, and the file keeps its encoding and byte-order marks. A value the
// encoding cannot hold is refused and the file left as it was.
struct RoundTrip {
    const char *name;
    std::string before;
    std::u16string section;
    std::u16string key;
    std::u16string value;
    std::optional<std::string> after;  // nothing: refused, the file unchanged
};

void PrintTo(const RoundTrip &c, std::ostream *os) {
    *os << c.name;
}

class RoundTripTest : public SettingsFile, public ::testing::WithParamInterface<RoundTrip> {};

// The optional result covers both outcomes: whether it holds a value is the expected return value,
// and when it is empty the file must equal its content from before the write.
TEST_P(RoundTripTest, ChangesOnlyTheLineAskedFor) {
    const RoundTrip &c = GetParam();
    Write(c.before);
    EXPECT_EQ(WriteIniText(c.section, c.key, c.value), c.after.has_value());
    EXPECT_EQ(Contents(), c.after.value_or(c.before));
    if (c.after) {
        // The size is far above the default of 128, so that the value is compared whole and not
        // after a cut.
        EXPECT_EQ(ReadIniText(c.section, c.key, u"default", 4096), c.value);
    }
}

// A Windows-1252 file with a 00 byte inside a value, and the same after Scale=7.
const std::string kWindows1252WithZero = std::string("[SET]\r\nBtName=Impress\xE3o") + '\0' +
                                         " rest of the line\r\nBtPinKey=1\r\n[QR]\r\nScale=2\r\n";
// The zero is added as a single char, because a string literal converted to std::string would end
// at the first zero byte and lose the rest of the line.
const std::string kWindows1252WithZeroAfter =
    std::string("[SET]\r\nBtName=Impress\xE3o") + '\0' +
    " rest of the line\r\nBtPinKey=1\r\n[QR]\r\nScale=7\r\n";
// D800 is the first half of a surrogate pair and no second half follows. It is built from a number
// because a universal character name may not stand for a surrogate.
const std::u16string kUnpaired =
    std::u16string(u"[SET]\r\nBtName=x") + char16_t(0xD800) + u"y\r\n[QR]\r\nScale=2\r\n";

// Added text takes the file's encoding and line ends: "Ação" goes into the Windows-1252 file as 41
// E7 E3 6F. Dropping the last non-ASCII byte is accepted in Windows1252ThatBecomesAscii, because
// the remaining bytes read the same in either encoding. With a doubled mark, both marks stay and
// the first section is still found.
INSTANTIATE_TEST_SUITE_P(
    Encodings, RoundTripTest,
    ::testing::Values(
        RoundTrip{"Windows1252LineWithAZeroStaysWhole", kWindows1252WithZero, u"QR", u"Scale", u"7",
                  kWindows1252WithZeroAfter},
        RoundTrip{"Windows1252NewKeyInWindows1252", "[SET]\nBtName=Impress\xE3o\n", u"SET",
                  u"BtPinKey", u"Ação", "[SET]\nBtName=Impress\xE3o\nBtPinKey=A\xE7\xE3o\n"},
        RoundTrip{"Windows1252RefusesWhatItCannotHold", kWindows1252WithZero, u"SET", u"BtName",
                  u"打印机", std::nullopt},
        // Without its only byte that is not UTF-8, the file would read as UTF-8 and the
        // other line would change from "Ã£" to "ã".
        RoundTrip{"Windows1252ThatWouldReadAsUtf8", "[SET]\nBtName=\xC3\xA3\nBtPinKey=\xE3\n",
                  u"SET", u"BtPinKey", u"1", std::nullopt},
        RoundTrip{"Windows1252ThatBecomesAscii", "[SET]\nBtName=x\nBtPinKey=\xE3\n", u"SET",
                  u"BtPinKey", u"1", "[SET]\nBtName=x\nBtPinKey=1\n"},
        RoundTrip{"Utf16WithAnUnpairedSurrogate", "\xFF\xFE" + Utf16(kUnpaired), u"QR", u"Scale",
                  u"打印",
                  "\xFF\xFE" + Utf16(std::u16string(u"[SET]\r\nBtName=x") + char16_t(0xD800) +
                                     u"y\r\n[QR]\r\nScale=打印\r\n")},
        RoundTrip{"Utf16WithADoubledMark", "\xFF\xFE\xFF\xFE" + Utf16(u"[SET]\nBtName=x\n"), u"SET",
                  u"BtPinKey", u"9", "\xFF\xFE\xFF\xFE" + Utf16(u"[SET]\nBtName=x\nBtPinKey=9\n")},
        RoundTrip{"Utf16NewSectionAfterAnUnendedLine", "\xFF\xFE" + Utf16(u"[SET]\r\nA=1"), u"QR",
                  u"Scale", u"3", "\xFF\xFE" + Utf16(u"[SET]\r\nA=1\r\n[QR]\r\nScale=3\r\n")},
        RoundTrip{"Utf8WithADoubledMark", "\xEF\xBB\xBF\xEF\xBB\xBF[SET]\nBtName=x\n", u"SET",
                  u"BtName", u"é", "\xEF\xBB\xBF\xEF\xBB\xBF[SET]\nBtName=\xC3\xA9\n"},
        RoundTrip{"Utf8RefusesAnUnpairedSurrogate", "[SET]\nBtName=x\n", u"SET", u"BtName",
                  std::u16string(1, char16_t(0xDC00)), std::nullopt}),
    [](const ::testing::TestParamInfo<RoundTrip> &info) { return info.param.name; });

// The caller passes only a key, as the section is always NET. Keys that do not exist yet are added
// in the order of the calls, and the top byte becomes the first number.
TEST_F(SettingsFile, AddressIsWrittenIntoNetAsDottedText) {
    ASSERT_TRUE(WriteIniAddress(u"MASK", 0xFFFFFF00));
    ASSERT_TRUE(WriteIniAddress(u"IPADDR", 0xC0A87B64));
    EXPECT_EQ(Contents(), "[NET]\nMASK=255.255.255.0\nIPADDR=192.168.123.100\n");
}

struct RejectedWrite {
    const char *name;
    std::u16string section;
    std::u16string key;
    std::u16string value;
};

void PrintTo(const RejectedWrite &c, std::ostream *os) {
    *os << c.name;
}

class UnstorableWriteTest : public SettingsFile,
                            public ::testing::WithParamInterface<RejectedWrite> {};

TEST_P(UnstorableWriteTest, FailsAndLeavesTheFileAsItWas) {
    // The file already holds BtName, so a refused value that slipped through would replace x and
    // show in the comparison.
    const std::string before = "[SET]\nBtName=x\n";
    Write(before);
    const RejectedWrite &c = GetParam();
    EXPECT_FALSE(WriteIniText(c.section, c.key, c.value));
    EXPECT_EQ(Contents(), before);
}

// Each of these would be read back as something else. "Bt=Name=a" splits at the first equals sign
// into key Bt, "[S]ET]" ends its section name at S, a key in brackets reads as a section header,
// and a blank key trims to nothing. The length of 3 keeps the zero inside the text, which would
// otherwise end after "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, UnstorableWriteTest,
    ::testing::Values(RejectedWrite{"LineBreakInValue", u"SET", u"BtName", u"a\nPort Select=0"},
                      RejectedWrite{"CarriageReturnInValue", u"SET", u"BtName", u"a\rb"},
                      RejectedWrite{"ZeroInValue", u"SET", u"BtName", std::u16string(u"a\0b", 3)},
                      RejectedWrite{"EqualsInKey", u"SET", u"Bt=Name", u"a"},
                      RejectedWrite{"EmptyKey", u"SET", u" ", u"a"},
                      RejectedWrite{"KeyLooksLikeSection", u"SET", u"[Printer Set]", u"a"},
                      RejectedWrite{"BracketInSection", u"S]ET", u"BtName", u"a"},
                      RejectedWrite{"EmptySection", u"", u"BtName", u"a"}),
    [](const ::testing::TestParamInfo<RejectedWrite> &info) { return info.param.name; });

TEST_F(SettingsFile, WriteIntoMissingFolderFails) {
    // Writing creates the file but not the folder it belongs in, so a caller must make sure the
    // folder exists first.
    EXPECT_FALSE(WriteIniTextTo(folder.file("missing/Printer.ini"), u"SET", u"A", u"1"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
}

// A folder where the file should be reads as a missing file and cannot be written.
TEST_F(SettingsFile, FolderInPlaceOfTheFileGivesDefaultsAndRefusesWrites) {
    ASSERT_TRUE(std::filesystem::create_directory(Path()));
    EXPECT_EQ(ReadIniInt(u"Printer Set", u"BaudRate Select", 9600), 9600);
    EXPECT_EQ(ReadIniText(u"QR", u"Scale", u"2"), u"2");
    EXPECT_EQ(LoadMainSettings().comName, u"COM1");
    EXPECT_FALSE(WriteIniText(u"QR", u"Scale", u"4"));
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
}

TEST_F(SettingsFile, ExplicitPathOperations) {
    // The forms that take a path do not use the folder set by the fixture; the last check confirms
    // that no Printer.ini appeared there.
    const std::string other = folder.file("Other.ini");
    ASSERT_TRUE(WriteIniTextTo(other, u"QR", u"Scale", u"3"));
    ASSERT_TRUE(WriteIniIntTo(other, u"QR", u"Level", -2));
    EXPECT_EQ(ReadIniTextFrom(other, u"qr", u"scale", u""), u"3");
    EXPECT_EQ(ReadIniIntFrom(other, u"QR", u"Level", 0), -2);
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

// A write that runs out of room (here: the file-size limit, which stops root as well)
// must leave the old file whole and no temporary file behind.
TEST_F(SettingsFile, FailedWriteLeavesTheOldFileWhole) {
    const std::string before = "[SET]\nBtName=old\n";
    Write(before);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write call fails with an error instead, and that is the path under test.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
    // without special rights. The 10000-character value below cannot fit in 4096 bytes.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked after the limit is restored, so that nothing the test itself
    // writes is subject to the limit.
    const bool written = WriteIniText(u"SET", u"BtPinKey", std::u16string(10000, u'k'));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(Contents(), before);
    // A temporary file left by the failed write would appear here as a second name.
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"Printer.ini"});
}

TEST_F(SettingsFile, WriteKeepsPermissionsAndSymbolicLinks) {
    const std::string real = folder.file("real.ini");
    WriteFile(real, "[SET]\n");
    // Set explicitly, since chmod is not affected by the umask. With the common umask of 022 a
    // newly created file would get 0644, so a replacement that did not copy the mode would be
    // noticed.
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(symlink(real.c_str(), Path().c_str()), 0);
    // Goes through the link: the new content must land in real.ini, while Printer.ini remains a
    // link and is not replaced by a regular file.
    ASSERT_TRUE(WriteIniText(u"SET", u"BtName", u"x"));
    EXPECT_TRUE(std::filesystem::is_symlink(Path()));
    EXPECT_EQ(ReadFile(real), "[SET]\nBtName=x\n");
    struct stat status {};
    ASSERT_EQ(stat(real.c_str(), &status), 0);
    // The mask removes the file type bits from st_mode and leaves the permissions with the set-id
    // and sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Without the writes being serialised, one thread's change would be lost to the other's.
TEST_F(SettingsFile, ConcurrentWritesLoseNothing) {
    constexpr int kRounds = 50;
    // Each thread counts its own key up to 50 in the same file and section. Both keys end at 50
    // only if neither thread's last write was overwritten with older content from the other.
    auto writer = [](const char16_t *key) {
        for (int i = 1; i <= kRounds; ++i) {
            WriteIniInt(u"SET", key, i);
        }
    };
    std::thread first(writer, u"BLMLCUT");
    std::thread second(writer, u"BLMPRTCUT");
    first.join();
    second.join();
    EXPECT_EQ(ReadIniInt(u"SET", u"BLMLCUT", 0), kRounds);
    EXPECT_EQ(ReadIniInt(u"SET", u"BLMPRTCUT", 0), kRounds);
}

// ---------------------------------------------------------------------------------------
// Dotted addresses

struct AddressCase {
    const char *name;
    std::u16string text;
    // Holds the first octet in the most significant byte; 0xFFFFFFFF also stands for text that is
    // not an address.
    uint32_t expected;
};

void PrintTo(const AddressCase &c, std::ostream *os) {
    *os << c.name;
}

class ParseDottedAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseDottedAddressTest, FollowsTheDottedAddressParser) {
    EXPECT_EQ(ParseDottedAddress(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseDottedAddressTest,
                         ::testing::Values(AddressCase{"Default", u"192.168.123.100", 0xC0A87B64},
                                           AddressCase{"Letters", u"letters", 0xFFFFFFFF},
                                           AddressCase{"AllOnes", u"255.255.255.255", 0xFFFFFFFF},
                                           AddressCase{"ThreeParts", u"1.2.3", 0x01020003},
                                           AddressCase{"HexAndShort", u"0x7f.1", 0x7F000001},
                                           AddressCase{"OctetTooLarge", u"1.2.3.256", 0xFFFFFFFF},
                                           AddressCase{"Empty", u"", 0xFFFFFFFF},
                                           AddressCase{"NonLatinText", u"打印机", 0xFFFFFFFF}),
                         [](const ::testing::TestParamInfo<AddressCase> &info) {
                             return info.param.name;
                         });

// All ones is formatted like any other address, although the parser also returns it for text it
// cannot read.
TEST(FormatDottedAddress, FirstOctetFromTheMostSignificantByte) {
    EXPECT_EQ(FormatDottedAddress(0xC0A87B64), u"192.168.123.100");
    EXPECT_EQ(FormatDottedAddress(0), u"0.0.0.0");
    EXPECT_EQ(FormatDottedAddress(0xFFFFFFFF), u"255.255.255.255");
}

// ---------------------------------------------------------------------------------------
// Where the file lives

// Keeps the variables the fallback folder is chosen from, and puts them back.
class SettingsLocation : public ::testing::Test {
  protected:
    // The values are saved before a test body can change them and restored in the destructor,
    // which runs even when a failed ASSERT leaves the test early.
    SettingsLocation() : configHome_(Get("XDG_CONFIG_HOME")), home_(Get("HOME")) {}
    ~SettingsLocation() override {
        Put("XDG_CONFIG_HOME", configHome_);
        Put("HOME", home_);
    }

    // Tells an unset variable from an empty one, so that each can be restored as it was. The text
    // is copied, because a later setenv may invalidate the pointer from getenv.
    static std::optional<std::string> Get(const char *name) {
        const char *value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Put(const char *name, const std::optional<std::string> &value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    TempFolder executable;
    TempFolder home;

  private:
    std::optional<std::string> configHome_;
    std::optional<std::string> home_;
};

TEST_F(SettingsLocation, WritableExecutableFolderIsUsed) {
    // The fallback is given a usable folder, so that choosing it or creating anything in it by
    // mistake would leave an entry for the last check to find.
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    EXPECT_EQ(FindSettingsFolder(executable.path()), executable.path());
    EXPECT_TRUE(FolderEntries(executable.path()).empty()) << "the probe must clean up";
    EXPECT_TRUE(FolderEntries(home.path()).empty());
}

// Nobody, root included, can create a file in /proc.
TEST_F(SettingsLocation, UnwritableFolderFallsBackToConfigHome) {
    // The config folder does not exist yet, so both it and korvex inside it have to be created
    // before the write can succeed.
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").c_str(), 1);
    EXPECT_FALSE(IsFolderWritable("/proc"));
    const std::string chosen = FindSettingsFolder("/proc");
    EXPECT_EQ(chosen, home.path() + "/config/korvex");
    SetSettingsFolder(chosen);
    ASSERT_TRUE(WriteIniInt(u"SET", u"BLMMAX", 300));
    EXPECT_EQ(ReadFile(home.path() + "/config/korvex/Printer.ini"), "[SET]\nBLMMAX=300\n");
}

TEST_F(SettingsLocation, WithoutConfigHomeTheHomeConfigFolderIsUsed) {
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", home.path().c_str(), 1);
    // Returns true for a writable folder, in spite of its name. It reports the executable's folder
    // as unwritable and probes the others for real, so the fallback is reached even when the tests
    // run as root.
    const auto readOnly = [&](const std::string &folder) {
        return folder != executable.path() && IsFolderWritable(folder);
    };
    EXPECT_EQ(FindSettingsFolder(executable.path(), readOnly), home.path() + "/.config/korvex");
    EXPECT_TRUE(std::filesystem::is_directory(home.path() + "/.config/korvex"));
}

TEST_F(SettingsLocation, RelativeConfigHomeIsIgnored) {
    // A relative path would depend on the current directory, so it is passed over and HOME
    // decides, just as if the variable were unset.
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    setenv("HOME", home.path().c_str(), 1);
    const auto readOnly = [&](const std::string &folder) {
        return folder != executable.path() && IsFolderWritable(folder);
    };
    EXPECT_EQ(FindSettingsFolder(executable.path(), readOnly), home.path() + "/.config/korvex");
}

// When the fallback cannot be made either, the executable's folder still serves reads.
TEST_F(SettingsLocation, FallbackThatCannotBeMadeKeepsTheExecutableFolder) {
    // A regular file stands where a folder is needed, so creating korvex below it fails whatever
    // rights the process has.
    const std::string blocker = home.file("file");
    WriteFile(blocker, "not a folder");
    setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    EXPECT_EQ(FindSettingsFolder("/proc"), "/proc");
}

TEST_F(SettingsLocation, FolderIsKeptForTheRun) {
    SetSettingsFolder(executable.path());
    EXPECT_EQ(SettingsFolder(), executable.path());
    EXPECT_EQ(SettingsPath(), executable.path() + "/Printer.ini");
}

// An installed copy: the administrator's Printer.ini beside the read-only executable gives
// the values until the first write copies it into the user's folder, which counts from
// then on.
class ShippedSettings : public ::testing::Test {
  protected:
    ShippedSettings() {
        WriteFile(shipped.file("Printer.ini"),
                  "; shipped\n[Printer Address]\nIP=127.116.0.9\n[Ports]\nCOM3=/dev/ttyUSB4\n");
        // The first folder receives the writes; the second one supplies values as long as the
        // first has no Printer.ini.
        SetSettingsFolder(own.path(), shipped.path());
    }
    // The folders outlive the fixture, so they are set again without a shipped one, to keep it
    // from reaching later tests.
    ~ShippedSettings() override { SetSettingsFolder(own.path()); }

    TempFolder shipped;
    TempFolder own;
};

TEST_F(ShippedSettings, ShippedFileGivesTheValuesUntilTheFirstWrite) {
    // The read path moves to the user's file once that file exists. The last check shows that
    // reading does not create it.
    EXPECT_EQ(SettingsReadPath(), shipped.file("Printer.ini"));
    EXPECT_EQ(ReadIniText(u"Ports", u"COM3", u""), u"/dev/ttyUSB4");
    EXPECT_EQ(LoadMainSettings().printerIp, 0x7F740009u);
    EXPECT_FALSE(std::filesystem::exists(own.file("Printer.ini")));
}

TEST_F(ShippedSettings, FirstWriteCopiesTheShippedFileThenOnlyTheOwnCounts) {
    ASSERT_TRUE(WriteIniInt(u"SET", u"BLMMAX", 250));
    EXPECT_EQ(ReadFile(own.file("Printer.ini")),
              "; shipped\n[Printer Address]\nIP=127.116.0.9\n[Ports]\nCOM3=/dev/ttyUSB4\n"
              "[SET]\nBLMMAX=250\n");
    EXPECT_EQ(ReadFile(shipped.file("Printer.ini")),
              "; shipped\n[Printer Address]\nIP=127.116.0.9\n[Ports]\nCOM3=/dev/ttyUSB4\n");
    EXPECT_EQ(SettingsReadPath(), own.file("Printer.ini"));
    // Changes the shipped file after the copy was made. The user's file must still give ttyUSB4,
    // since the two are not merged once it exists.
    WriteFile(shipped.file("Printer.ini"), "[Ports]\nCOM3=/dev/ttyACM0\n");
    EXPECT_EQ(ReadIniText(u"Ports", u"COM3", u""), u"/dev/ttyUSB4");
    EXPECT_EQ(ReadIniInt(u"SET", u"BLMMAX", 0), 250);
}

TEST_F(ShippedSettings, SavingTheMainSettingsCopiesTheShippedFileToo) {
    MainSettings settings = LoadMainSettings();
    settings.baudRate = 19200;
    ASSERT_TRUE(SaveMainSettings(settings));
    // Ports is not among the main settings, so finding its key shows that the whole shipped file
    // was copied and not just the values being saved.
    EXPECT_EQ(ReadIniText(u"Ports", u"COM3", u""), u"/dev/ttyUSB4");
    EXPECT_EQ(ReadIniTextFrom(own.file("Printer.ini"), u"Printer Address", u"IP", u""),
              u"127.116.0.9");
    EXPECT_EQ(ReadIniIntFrom(own.file("Printer.ini"), u"Printer Set", u"BaudRate Select", 0),
              19200);
}

// Although the path is that of the user's own file, a write that names its path does not copy the
// shipped file first, so the result holds only the new key.
TEST_F(ShippedSettings, FilesNamedByPathAreWrittenAsTheyAre) {
    ASSERT_TRUE(WriteIniTextTo(own.file("Printer.ini"), u"QR", u"Scale", u"3"));
    EXPECT_EQ(ReadFile(own.file("Printer.ini")), "[QR]\nScale=3\n");
}

TEST_F(ShippedSettings, WithoutAShippedFileTheOwnFolderStartsEmpty) {
    std::filesystem::remove(shipped.file("Printer.ini"));
    // With no file in either folder, the read path is the place where the first write will create
    // one.
    EXPECT_EQ(SettingsReadPath(), own.file("Printer.ini"));
    ASSERT_TRUE(WriteIniInt(u"SET", u"BLMMAX", 250));
    EXPECT_EQ(ReadFile(own.file("Printer.ini")), "[SET]\nBLMMAX=250\n");
}

TEST(ExecutableFolder, IsTheFolderOfThisTest) {
    const std::string folder = ExecutableFolder();
    // Relies on the test program being built under the name link_SettingsTest; renaming the target
    // means changing this line.
    EXPECT_TRUE(std::filesystem::exists(folder + "/link_SettingsTest"));
}

// Runs in a fresh copy of this program, where no folder has been set yet.
TEST(SettingsFolderDefault, IsTheExecutableFolderUntilSet) {
    // In this style the child process runs the program anew instead of continuing from a fork, so
    // it does not inherit the folder set by earlier tests. The exit code carries the result back:
    // 0 when both paths match.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool ok = SettingsFolder() == ExecutableFolder() &&
                            SettingsPath() == ExecutableFolder() + "/Printer.ini";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
