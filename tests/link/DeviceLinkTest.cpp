// The USB and parallel links on stand-in device files.
#include "link/Link.h"
#include "link/Conversions.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "platform/UsbPrinters.h"
#include "tests/support/FreshLink.h"
#include "tests/support/StandInDevices.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Passes the bytes with an explicit length, so a zero byte in a block doesn't end it. The length
// travels as an int32_t, which limits a block to 2147483647 bytes.
bool Send(const std::string &block) {
    return SendToPrinter(reinterpret_cast<const uint8_t *>(block.data()),
                         static_cast<int32_t>(block.size()));
}

// Base for the USB tests. The constructor body runs after link_ and usb_ are built, so the port
// kind is set on the link that FreshLink has already prepared.
class UsbLinkTest : public ::testing::Test {
  protected:
    UsbLinkTest() { Link().portKind = PortKind::USB; }
    FreshLink link_;
    StandInUsbPrinters usb_{link_.folder().path()};
};

TEST_F(UsbLinkTest, NoPrinterGivesTheUsbFailureText) {
    EXPECT_FALSE(Send("x"));
    // No pin is set in [Ports] here, so the text ends without a cause in parentheses. UsbPinTest
    // covers the texts that have one.
    EXPECT_EQ(StatusText(), u"USB：Failed to open and re-plug the USB or power-on!");
    EXPECT_EQ(Link().usbHandle, kInvalidHandle);
    // The language takes effect when a text is made, so a second failing Send is needed to get the
    // Chinese one.
    IsChinese = true;
    EXPECT_FALSE(Send("x"));
    EXPECT_EQ(StatusText(), u"USB：打开失败!请重新插拔USB或上电!");
}

TEST_F(UsbLinkTest, FailedWriteClosesTheHandleAndTheNextSendReopens) {
    // /dev/full takes no byte: every write fails.
    ASSERT_EQ(symlink("/dev/full", (usb_.folder() + "/lp0").c_str()), 0);
    // Opening /dev/full succeeds and only the write fails, so this reaches the send failure and
    // not the opening failure of the test above.
    EXPECT_FALSE(Send("lost"));
    EXPECT_EQ(StatusText(), u"USB：send data failed!");
    // The handle is given up after a failed write. The parallel link does the opposite and keeps
    // its handle, see FailedWriteKeepsTheHandle.
    EXPECT_EQ(Link().usbHandle, kInvalidHandle);
    IsChinese = true;
    EXPECT_FALSE(Send("lost"));
    EXPECT_EQ(StatusText(), u"USB：发送数据失败!");

    usb_.remove("lp0");
    usb_.add("lp0");
    ASSERT_TRUE(Send("back"));
    EXPECT_EQ(usb_.contents("lp0"), "back");
}

struct UsbChoiceCase {
    const char *name;
    std::vector<std::string> active;
    std::vector<std::string> inactive;
    std::string used;  // empty: none
};
// googletest finds this overload by the argument's type and shows the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const UsbChoiceCase &c, std::ostream *out) {
    *out << c.name;
}

class UsbChoiceTest : public UsbLinkTest, public ::testing::WithParamInterface<UsbChoiceCase> {};

// Creates the printers, sends one job and checks every active one, so a job that goes to two
// printers fails as well. With active lp10 and lp2 and used lp2, Send must succeed, lp2 must hold
// "job" and lp10 must stay empty.
TEST_P(UsbChoiceTest, FirstActivePrinterInNameOrderIsUsed) {
    for (const std::string &name : GetParam().active) {
        usb_.add(name);
    }
    for (const std::string &name : GetParam().inactive) {
        usb_.addInactive(name);
    }
    // An empty used means that no printer qualifies, and then Send itself must return false.
    EXPECT_EQ(Send("job"), !GetParam().used.empty());
    for (const std::string &name : GetParam().active) {
        EXPECT_EQ(usb_.contents(name), name == GetParam().used ? "job" : "") << name;
    }
}

// Both ends are included: Names(0, 19) gives the twenty names lp0 to lp19. If from is greater than
// to, the list is empty.
std::vector<std::string> Names(int from, int to) {
    std::vector<std::string> names;
    for (int i = from; i <= to; ++i) {
        names.push_back("lp" + std::to_string(i));
    }
    return names;
}

// As text "lp10" would sort before "lp2", so that case fails if the names are compared as strings.
// In the last case lp0 to lp19 are inactive and use up the twenty places, so the active lp20 is
// not reached and nothing is sent. The lambda makes the case names part of the test names, so they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Printers, UsbChoiceTest,
    ::testing::Values(UsbChoiceCase{"TwoPrintersTakeTheFirst", {"lp1", "lp0"}, {}, "lp0"},
                      UsbChoiceCase{"NumbersCompareAsNumbers", {"lp10", "lp2"}, {}, "lp2"},
                      UsbChoiceCase{"InactiveOneIsSkipped", {"lp1"}, {"lp0"}, "lp1"},
                      UsbChoiceCase{"OtherNamesAreNoPrinters", {"lq0", "lp3"}, {}, "lp3"},
                      UsbChoiceCase{"OnlyTwentyAreLookedAt", {"lp20"}, Names(0, 19), ""}),
    [](const auto &info) { return std::string(info.param.name); });

// [Ports] USB pins one printer: a device path, or VID:PID[:serial] of the USB device.
struct UsbPinCase {
    const char *name;
    // The cases are built before any fixture exists, so the real folder is not known yet and
    // WithFolder fills it in inside the test.
    std::string pin;    // {folder} stands for the stand-in folder
    std::string used;   // empty: the opening fails
    std::string cause;  // what follows the failure text
};
void PrintTo(const UsbPinCase &c, std::ostream *out) {
    *out << c.name;
}

// Replaces every "{folder}"; the 8 is the length of that placeholder. Each search starts again at
// the beginning of the text, so the folder must not contain the placeholder itself, or the loop
// would not end.
std::string WithFolder(std::string text, const std::string &folder) {
    for (size_t at; (at = text.find("{folder}")) != std::string::npos;) {
        text.replace(at, 8, folder);
    }
    return text;
}

class UsbPinTest : public UsbLinkTest, public ::testing::WithParamInterface<UsbPinCase> {};

// Both printers are active, so without a pin lp0 would get the job as the first in name order. A
// job in lp1 therefore shows that the pin decided, and after a pin that fails neither printer may
// have received anything.
TEST_P(UsbPinTest, PinnedPrinterIsTheOneUsed) {
    const UsbPinCase &c = GetParam();
    usb_.add("lp0");
    usb_.add("lp1");
    // The pin has to be in the settings before Send, because Send opens the port and the opening
    // reads it.
    ASSERT_TRUE(WriteIniText(u"Ports", u"USB", FromUtf8(WithFolder(c.pin, usb_.folder()))));
    EXPECT_EQ(Send("job"), !c.used.empty());
    for (const char *name : {"lp0", "lp1"}) {
        EXPECT_EQ(usb_.contents(name), name == c.used ? "job" : "") << name;
    }
    if (c.used.empty()) {
        // The cause is appended to the usual failure text as " (" + cause + ")". The comparison is
        // made in UTF-8 because the cases hold narrow strings.
        EXPECT_EQ(ToUtf8(StatusText()), "USB：Failed to open and re-plug the USB or power-on! (" +
                                            WithFolder(c.cause, usb_.folder()) + ")");
    }
}

// The last case pins the bare name lp1. A printer of that name is present, yet without its folder
// the value counts as neither a path nor numbers, and the opening fails instead of falling back to
// another printer.
INSTANTIATE_TEST_SUITE_P(
    Pins, UsbPinTest,
    ::testing::Values(
        UsbPinCase{"PathPicksTheSecondOfTwo", "{folder}/lp1", "lp1", ""},
        UsbPinCase{"PathOfAPrinterThatIsNotThere", "{folder}/lp7", "",
                   "{folder}/lp7: no such device — plug it in and switch it on, or map the port to "
                   "its device in section [Ports] of Printer.ini"},
        UsbPinCase{"NumbersNoPrinterHas", "04b8:0e15", "",
                   "no USB printer present matches USB=04b8:0e15 in section [Ports] of "
                   "Printer.ini"},
        UsbPinCase{"NeitherPathNorNumbers", "lp1", "",
                   "USB=lp1 in section [Ports] of Printer.ini is neither a device path nor "
                   "VID:PID[:serial]"}),
    [](const auto &info) { return std::string(info.param.name); });

// Follows one printer through plugging in and unplugging. The watcher has to exist before the
// files change, since it reports changes and not what is already there.
TEST_F(UsbLinkTest, WatcherReportsArrivalAndRemovalOfPrinters) {
    UsbPrinterWatcher watcher;
    ASSERT_GE(watcher.fd(), 0);
    // With nothing changed yet, readChanges has to return an empty list at once; a call that
    // waited for a change would hang the test here.
    EXPECT_TRUE(watcher.readChanges().empty());
    usb_.add("lp0");
    // A file whose name is not a printer's must cause no report, so the list read below holds
    // exactly one arrival although two files were added.
    usb_.add("notes.txt");
    pollfd ready{watcher.fd(), POLLIN, 0};
    // Waits up to 5 seconds for the descriptor to become readable, as the notice may come a little
    // after the file. poll sets revents anew on each call, so the same pollfd serves for the
    // removal too.
    ASSERT_EQ(poll(&ready, 1, 5000), 1);
    EXPECT_EQ(watcher.readChanges(), std::vector{UsbPrinterChange::Arrival});
    usb_.remove("lp0");
    ASSERT_EQ(poll(&ready, 1, 5000), 1);
    EXPECT_EQ(watcher.readChanges(), std::vector{UsbPrinterChange::Removal});
}

TEST_F(UsbLinkTest, RegisteredNoticesReportAnArrivingPrinter) {
    // Registration comes before the printer is added, so that lp3 counts as an arrival.
    std::unique_ptr<UsbPrinterNotices> notices = RegisterUsbPrinterNotifications();
    ASSERT_NE(notices, nullptr);
    usb_.add("lp3");
    pollfd ready{notices->fd(), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 5000), 1);
    EXPECT_EQ(notices->readChanges(), std::vector{UsbPrinterChange::Arrival});
}

TEST_F(UsbLinkTest, NoNoticesWhenTheDevicesCannotBeWatched) {
    // The last argument 1 makes setenv overwrite a value that is already set. The folder named
    // here doesn't exist, so there is nothing to watch and the registration returns a null
    // pointer, which callers have to check before using fd().
    ASSERT_EQ(setenv(kUsbDeviceDirVariable, link_.folder().file("missing").c_str(), 1), 0);
    EXPECT_EQ(RegisterUsbPrinterNotifications(), nullptr);
}

class ParallelLinkTest : public ::testing::Test {
  protected:
    // Selects LPT3 without giving it a device. Each test then maps LPT3 in [Ports], or picks
    // another name, before it opens the port.
    ParallelLinkTest() {
        Link().portKind = PortKind::LPT;
        Link().lptName = u"LPT3";
    }
    FreshLink link_;
};

TEST_F(ParallelLinkTest, FailedWriteKeepsTheHandle) {
    ASSERT_TRUE(WriteIniText(u"Ports", u"LPT3", u"/dev/full"));
    EXPECT_FALSE(Send("lost"));
    EXPECT_EQ(StatusText(), u"LPT3 send data failed!,please detect connection!");
    // Unlike the USB link, the parallel link stays open after a failed write, and the second Send
    // below fails on the write again with the same text.
    EXPECT_NE(Link().parallelHandle, kInvalidHandle);
    IsChinese = true;
    EXPECT_FALSE(Send("lost"));
    EXPECT_EQ(StatusText(), u"LPT3数据发送失败!请检测连接是否无误！");
    // Neither failed block may add to the total.
    EXPECT_EQ(Link().totalSent, 0);
}

// Writing to a FIFO whose reader is gone raises SIGPIPE, which by default ends the process.
// Getting as far as the checks after the second Send shows that the link turns this into an
// ordinary failure.
TEST_F(ParallelLinkTest, PortWithoutReaderFailsWithoutEndingTheProgram) {
    FifoParallelPort port(link_.folder().path(), u"LPT3");
    ASSERT_TRUE(Send("first"));
    // "first" has 5 bytes. Waiting for them makes sure that the reader goes away only after a
    // complete delivery.
    ASSERT_TRUE(port.waitForBytes(5));
    port.stopReading();
    EXPECT_FALSE(Send("second"));
    EXPECT_EQ(StatusText(), u"LPT3 send data failed!,please detect connection!");
}

TEST_F(ParallelLinkTest, PrinterThatTakesNothingFailsTheWriteAndKeepsTheHandle) {
    // A FIFO that nobody reads, already full: the write runs into its time-out.
    const std::string path = link_.folder().file("stalled");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // The reading end must be opened first, because a non-blocking open for writing fails on a
    // FIFO without a reader. It is never read from, but it stays open so that writes stall instead
    // of failing at once.
    int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    int filler = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    // Shrinks the FIFO to 4096 bytes so that it fills quickly. On success fcntl returns the
    // capacity that was set, hence the check for more than 0.
    ASSERT_GT(fcntl(filler, F_SETPIPE_SZ, 4096), 0);
    const std::vector<char> full(4096, 'x');
    // Writes until the FIFO is full; as filler is non-blocking, the next write then fails and ends
    // the loop.
    while (write(filler, full.data(), full.size()) > 0) {
    }
    ASSERT_TRUE(WriteIniText(u"Ports", u"LPT3", FromUtf8(path)));
    // Starts at -1 so that the 0 expected below can only come from WriteParallel.
    int32_t written = -1;
    ASSERT_TRUE(OpenPrinterPort());
    EXPECT_FALSE(
        WriteParallel(Link().parallelHandle, reinterpret_cast<const uint8_t *>("job"), 3, written));
    EXPECT_EQ(written, 0);
    EXPECT_FALSE(Send("job"));
    EXPECT_EQ(StatusText(), u"LPT3 send data failed!,please detect connection!");
    EXPECT_NE(Link().parallelHandle, kInvalidHandle);
    close(filler);
    close(reader);
}

// A printer that takes part of a block and then nothing: the write runs into its time-out
// (1 ms a byte and 2 s), and what went counts as sent.
TEST_F(ParallelLinkTest, WriteThatTimesOutPartWaySucceedsWithTheCountWritten) {
    const std::string path = link_.folder().file("slow");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Opened without blocking, because an ordinary open for reading would wait for a writer that
    // this same thread only opens later.
    int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(WriteIniText(u"Ports", u"LPT3", FromUtf8(path)));
    ASSERT_TRUE(OpenPrinterPort());
    // Both ends share one buffer, so setting the size through the reader also limits the link's
    // writes. Of the 4100 bytes 4096 fit and 4 remain, and the write gives up after about 4.1 + 2
    // seconds.
    ASSERT_GT(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    // The FIFO holds one piece of the block; the rest never goes.
    EXPECT_TRUE(Send(std::string(4100, 'p')));
    EXPECT_EQ(StatusText(),
              u"LPT3 send data successfully! current sended:4096 bytes,total sended:4096 bytes ");
    EXPECT_EQ(LinkSettings().totalSent, 4096);
    EXPECT_TRUE(PortIsOpen(PortKind::LPT));
    std::string arrived(8192, '\0');
    // The buffer has room for twice as much, so a result of 4096 shows that nothing beyond the
    // reported count was written.
    EXPECT_EQ(read(reader, arrived.data(), arrived.size()), 4096);
    close(reader);
}

// A parallel port is a character device (a FIFO stands in for one); an ordinary file
// would be overwritten from its first byte and the send reported as printed.
TEST_F(ParallelLinkTest, TargetThatIsNoDeviceFailsTheOpeningAndIsLeftAlone) {
    const std::string file = link_.folder().file("notes.txt");
    { std::ofstream(file) << "keep me"; }
    const std::string folder = link_.folder().file("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string &target : {file, folder}) {
        ASSERT_TRUE(WriteIniText(u"Ports", u"LPT3", FromUtf8(target)));
        EXPECT_FALSE(Send("job"));
        EXPECT_EQ(StatusText(), u"LPT3 is invalid,Please re-select the parallel port! (" +
                                    FromUtf8(target) + u" is not a character device or a FIFO)");
        EXPECT_EQ(Link().parallelHandle, kInvalidHandle);
        // The lower-level call must refuse the target by itself, not only when it is reached
        // through OpenPrinterPort.
        EXPECT_EQ(OpenParallelPort(u"LPT3"), kInvalidHandle);
    }
    IsChinese = true;
    // The mapping still names the folder, the last target of the loop, so the Chinese text has to
    // name it too.
    EXPECT_FALSE(OpenPrinterPort());
    EXPECT_EQ(StatusText(),
              u"LPT3无效,请重新选择并口! (" + FromUtf8(folder) + u" 不是字符设备或FIFO)");
    // Read after all the attempts: an opening that merely emptied the file would show here as
    // well.
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

TEST_F(ParallelLinkTest, CharacterDeviceIsAPort) {
    // The counterpart of the refusals above: /dev/null is a character device and takes every byte,
    // so the opening and the write both succeed.
    ASSERT_TRUE(WriteIniText(u"Ports", u"LPT3", u"/dev/null"));
    EXPECT_TRUE(Send("job"));
}

TEST_F(ParallelLinkTest, UnmappedNameIsInvalid) {
    // Nothing maps LPT4 to a device, so there is no path to blame and the text ends without a
    // cause in parentheses.
    Link().lptName = u"LPT4";
    EXPECT_FALSE(Send("x"));
    EXPECT_EQ(StatusText(), u"LPT4 is invalid,Please re-select the parallel port!");
    IsChinese = true;
    EXPECT_FALSE(OpenPrinterPort());
    EXPECT_EQ(StatusText(), u"LPT4无效,请重新选择并口!");
}

TEST_F(ParallelLinkTest, OtherPortKindValueOpensNothingAndSendsNothing) {
    // None of the kinds USB, COM, LPT and NET is chosen. Opening then reports success without
    // doing anything, while sending reports failure, and neither touches the status text.
    Link().portKind = static_cast<PortKind>(7);
    SetStatusText(u"kept");
    EXPECT_TRUE(OpenPrinterPort());
    EXPECT_FALSE(Send("x"));
    EXPECT_EQ(StatusText(), u"kept");
}

}  // namespace
