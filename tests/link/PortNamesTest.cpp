/*
 * Checks how a port name becomes a device path and how the list of serial ports is built, ordered
 * and worded. The name tests point the settings at an empty temporary folder and write [Ports]
 * entries there, so a mapping on the machine can't affect them. A name that is a path is taken as
 * it is, then [Ports] is asked, then a built-in table, and an empty result means no device. The
 * list applies the same mappings to each COM number and adds whether the device is present. The
 * last tests turn single entries into display text and need no settings.
 */
#include "link/PortNames.h"

#include "link/Conversions.h"
#include "link/Settings.h"
#include "tests/support/PtySerialPort.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>

namespace {

class ResolvePortNameTest : public ::testing::Test {
  protected:
    // folder_ is already built when this body runs. The settings folder has to be set before a
    // test writes or resolves anything, or the calls would work on another folder's settings.
    ResolvePortNameTest() { SetSettingsFolder(folder_.path()); }
    TempFolder folder_;
};

TEST_F(ResolvePortNameTest, PathIsUsedAsItStands) {
    EXPECT_EQ(ResolvePortName(u"/dev/ttyUSB7"), "/dev/ttyUSB7");
}

TEST_F(ResolvePortNameTest, PortsSectionComesBeforeTheTable) {
    ASSERT_TRUE(WriteIniText(u"Ports", u"COM3", u"/dev/ttyUSB0"));
    ASSERT_TRUE(WriteIniText(u"Ports", u"LPT1", u"/dev/usb/lp0"));
    EXPECT_EQ(ResolvePortName(u"COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(ResolvePortName(u"LPT1"), "/dev/usb/lp0");
    // COM4 has no entry and falls through to the table, where the device number is one less than
    // the port number. The entry for COM3 must not affect its neighbour.
    EXPECT_EQ(ResolvePortName(u"COM4"), "/dev/ttyS3");
}

TEST_F(ResolvePortNameTest, PortsSectionIsReadAtEveryCall) {
    // The first call finds neither an entry nor a place in the table. The same name resolves after
    // the entry is written, with no reload in between, so an earlier empty result must not be
    // remembered.
    EXPECT_EQ(ResolvePortName(u"COM200"), "");
    ASSERT_TRUE(WriteIniText(u"Ports", u"COM200", u"/dev/pts/9"));
    EXPECT_EQ(ResolvePortName(u"COM200"), "/dev/pts/9");
}

TEST_F(ResolvePortNameTest, EmptyNameHasNoDevice) {
    EXPECT_EQ(ResolvePortName(u""), "");
}

// Returns a pointer into the given vector, or nullptr if the name is missing. It is valid only as
// long as the vector lives and isn't changed.
const SerialPortEntry *EntryOf(const std::vector<SerialPortEntry> &entries,
                               const std::u16string &name) {
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const SerialPortEntry &entry) { return entry.name == name; });
    return found == entries.end() ? nullptr : &*found;
}

// A real pseudo-terminal and stand-in files mapped through [Ports] are listed with their
// paths; the present come first, each part in number order.
TEST_F(ResolvePortNameTest, SerialListShowsMappedDevicesPresentOnesFirst) {
    PtySerialPort pty(u"COM12");
    const std::string standIn = folder_.file("ttyStandIn");
    // Creates an empty ordinary file: for the list it is enough that the path exists.
    std::ofstream(standIn) << "";
    ASSERT_TRUE(WriteIniText(u"Ports", u"COM40", FromUtf8(standIn)));
    // The key is in lower case but has to be found for COM41. Its file is never created, so the
    // entry keeps its path and counts as absent.
    ASSERT_TRUE(WriteIniText(u"Ports", u"com41", FromUtf8(folder_.file("unplugged"))));

    const std::vector<SerialPortEntry> entries = ListSerialPorts();
    // COM1 to COM255 are all listed, also those without any device, so the size doesn't depend on
    // the machine.
    ASSERT_EQ(entries.size(), 255u);
    const SerialPortEntry *com12 = EntryOf(entries, u"COM12");
    ASSERT_NE(com12, nullptr);
    EXPECT_EQ(com12->device, pty.devicePath());
    EXPECT_TRUE(com12->present);
    const SerialPortEntry *com40 = EntryOf(entries, u"COM40");
    ASSERT_NE(com40, nullptr);
    EXPECT_EQ(com40->device, standIn);
    EXPECT_TRUE(com40->present);
    EXPECT_EQ(com40->description, "");
    const SerialPortEntry *com41 = EntryOf(entries, u"COM41");
    ASSERT_NE(com41, nullptr);
    EXPECT_EQ(com41->device, folder_.file("unplugged"));
    EXPECT_FALSE(com41->present);
    EXPECT_EQ(EntryOf(entries, u"COM200")->device, "");
    // In the table the USB adapters come after the built-in ports: COM33 is ttyUSB0, so COM34 is
    // ttyUSB1.
    EXPECT_EQ(EntryOf(entries, u"COM34")->device, "/dev/ttyUSB1");

    // The first absent entry is the border between the two parts. If no present entry follows it,
    // the present ones all come first.
    auto firstAbsent = std::find_if(entries.begin(), entries.end(),
                                    [](const SerialPortEntry &entry) { return !entry.present; });
    EXPECT_TRUE(std::all_of(firstAbsent, entries.end(),
                            [](const SerialPortEntry &entry) { return !entry.present; }));
    auto number = [](const SerialPortEntry &entry) {
        // Cuts off "COM" and compares the rest as a number, since as text COM10 would come before
        // COM2.
        return std::stoi(ToUtf8(entry.name).substr(3));
    };
    auto inOrder = [&](auto from, auto to) {
        return std::is_sorted(from, to,
                              [&](const auto &a, const auto &b) { return number(a) < number(b); });
    };
    EXPECT_TRUE(inOrder(entries.begin(), firstAbsent));
    EXPECT_TRUE(inOrder(firstAbsent, entries.end()));
    EXPECT_EQ(entries.back().name, u"COM255");
    EXPECT_EQ(DevicesOutsideDev(entries),
              (std::vector<std::string>{standIn, folder_.file("unplugged")}));
}

struct EntryTextCase {
    const char *name;
    SerialPortEntry entry;
    std::u16string text;
};
void PrintTo(const EntryTextCase &c, std::ostream *out) {
    *out << c.name;
}

class SerialPortEntryTextTest : public ::testing::TestWithParam<EntryTextCase> {};

TEST_P(SerialPortEntryTextTest, NameDeviceAndWhatIsKnown) {
    EXPECT_EQ(SerialPortEntryText(GetParam().entry), GetParam().text);
}

// Each part appears only if it is known: the parentheses need a description and the dash needs a
// device path. Presence makes no difference to the text, so an unplugged port still shows where it
// is mapped.
INSTANTIATE_TEST_SUITE_P(
    Entries, SerialPortEntryTextTest,
    ::testing::Values(
        EntryTextCase{"Described",
                      {u"COM33", "/dev/ttyUSB0", true, "FTDI FT232R USB UART"},
                      u"COM33 — /dev/ttyUSB0 (FTDI FT232R USB UART)"},
        EntryTextCase{"NothingKnown", {u"COM1", "/dev/ttyS0", true, ""}, u"COM1 — /dev/ttyS0"},
        EntryTextCase{
            "AbsentKeepsItsPath", {u"COM40", "/dev/ttyUSB7", false, ""}, u"COM40 — /dev/ttyUSB7"},
        EntryTextCase{"NoDevice", {u"COM97", "", false, ""}, u"COM97"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
