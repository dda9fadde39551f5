// The serial link on a pseudo-terminal: the line the opening leaves, the operations the
// main window applies to an open port, and a failed write.
#include "link/Link.h"
#include "link/Conversions.h"
#include "link/StatusText.h"
#include "platform/SerialDevice.h"
#include "tests/support/FreshLink.h"
#include "tests/support/PtySerialPort.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The send opens the port itself when it is closed, so a test needs OpenPrinterPort() only to look
// at or change the line without sending.
bool Send(const std::string &block) {
    return SendToPrinter(reinterpret_cast<const uint8_t *>(block.data()),
                         static_cast<int32_t>(block.size()));
}

class SerialLinkTest : public ::testing::Test {
  protected:
    // The members below are built before this body, link_ first and port_ second, so the settings
    // are written when both exist. The body only selects the port and does not open it, which
    // leaves each test free to change settings first.
    SerialLinkTest() {
        Link().portKind = PortKind::COM;
        Link().comName = u"COM3";
    }
    FreshLink link_;
    PtySerialPort port_{u"COM3"};
};

TEST_F(SerialLinkTest, DefaultOpeningIsRaw8N1At9600WithoutFlowControl) {
    // The line is read after the opening, since it is the opening that applies the settings.
    // Reading it before would show what the terminal had by itself.
    ASSERT_TRUE(OpenPrinterPort());
    PtySerialPort::Line line = port_.line();
    EXPECT_EQ(line.speed, 9600u);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_EQ(line.parity, 'N');
    EXPECT_EQ(line.stopBits, 1);
    EXPECT_FALSE(line.hardwareFlow);
    EXPECT_FALSE(line.xonXoffOut);
    EXPECT_FALSE(line.xonXoffIn);
    EXPECT_TRUE(line.raw);
    EXPECT_TRUE(line.receiverOn);
    EXPECT_TRUE(line.ignoresModemLines);
    EXPECT_TRUE(line.exclusive);
}

TEST_F(SerialLinkTest, FlowFlagSwitchesHardwareFlowOn) {
    // Settings take effect at the next opening, so the flag must be set before it. It governs the
    // hardware lines only, and XON/XOFF stays off.
    Link().flowControl = true;
    ASSERT_TRUE(OpenPrinterPort());
    EXPECT_TRUE(port_.line().hardwareFlow);
    EXPECT_FALSE(port_.line().xonXoffOut);
}

TEST_F(SerialLinkTest, ClosingEndsTheExclusiveUseSoTheNextSendOpensAgain) {
    ASSERT_TRUE(Send("one"));
    CloseAllPorts();
    EXPECT_EQ(Link().serialHandle, kInvalidHandle);
    // Exclusive use is a state of the terminal, so it is checked there and not only through the
    // handle. If it stayed set, another opening could be refused as busy.
    EXPECT_FALSE(port_.line().exclusive);
    ASSERT_TRUE(Send("two"));
    // Three bytes from each send make six, which shows that closing lost nothing of the first
    // block.
    ASSERT_TRUE(port_.waitForBytes(6));
    EXPECT_EQ(port_.bytes(), "onetwo");
}

TEST_F(SerialLinkTest, FailedWriteClosesTheHandleAndTheNextSendReopens) {
    ASSERT_TRUE(Send("before"));
    // The first block must have arrived before the port is unplugged, so that the failure belongs
    // to the second send alone.
    ASSERT_TRUE(port_.waitForBytes(6));
    port_.unplug();
    EXPECT_FALSE(Send("lost"));
    EXPECT_EQ(StatusText(), u"COM3 send data failed!");
    // The failed send must leave no handle behind: the next send opens the port only when it finds
    // none, and would otherwise write to the dead terminal again.
    EXPECT_EQ(Link().serialHandle, kInvalidHandle);
    // The total keeps the 6 bytes of the first block, and the 4 bytes of the failed one are not
    // added.
    EXPECT_EQ(Link().totalSent, 6);

    // A new terminal takes over the name COM3 while the unplugged one still exists, so the next
    // send reaches it by looking the name up again.
    PtySerialPort pluggedAgain(u"COM3");
    ASSERT_TRUE(Send("after"));
    ASSERT_TRUE(pluggedAgain.waitForBytes(5));
    EXPECT_EQ(pluggedAgain.bytes(), "after");
}

TEST_F(SerialLinkTest, NextBlockKeepsWhatThePrinterHasNotReadYet) {
    // Larger than the terminal's read buffer (4 KiB), well below what it holds in all.
    const std::string first(6 << 10, 'f');
    port_.pauseReading();
    ASSERT_TRUE(Send(first));
    // Most of the first block is still unread here. Opening or writing in a way that empties the
    // terminal's buffers would lose it, and the comparison below would fail.
    ASSERT_TRUE(Send("second block"));
    port_.resumeReading();
    // The 12 is the length of the second block, so the wait is for 6144 + 12 = 6156 bytes.
    ASSERT_TRUE(port_.waitForBytes(first.size() + 12, std::chrono::seconds(5)));
    EXPECT_TRUE(port_.bytes() == first + "second block");
}

TEST_F(SerialLinkTest, FailedWriteInChinese) {
    // The port is opened before it is unplugged so that the write is what fails. With the port
    // still closed the opening would fail instead, and that has a different text.
    ASSERT_TRUE(OpenPrinterPort());
    port_.unplug();
    IsChinese = true;
    EXPECT_FALSE(Send("lost"));
    EXPECT_EQ(StatusText(), u"COM3发送数据失败！");
}

TEST_F(SerialLinkTest, SpeedChangeOnTheOpenPortKeepsTheRest) {
    Link().stopBits = StopBits::Two;
    Link().flowControl = true;
    ASSERT_TRUE(OpenPrinterPort());
    // Position 1 turns XON/XOFF on, so together with the two settings above the line has three
    // values that differ from the defaults. A speed change that rebuilt the line from defaults
    // would lose them.
    ASSERT_TRUE(ApplySerialFlowPosition(Link().serialHandle, 1));
    ASSERT_TRUE(SetSerialSpeed(Link().serialHandle, 128000));
    PtySerialPort::Line line = port_.line();
    EXPECT_EQ(line.speed, 128000u);
    EXPECT_EQ(line.stopBits, 2);
    EXPECT_TRUE(line.hardwareFlow);
    EXPECT_TRUE(line.xonXoffOut);
    EXPECT_TRUE(line.raw);
}

TEST_F(SerialLinkTest, SpeedChangeWithThePortClosedFails) {
    // Both operations take the handle as it is and report a closed port by returning false, so a
    // caller may use them without asking first whether the port is open.
    EXPECT_FALSE(SetSerialSpeed(kInvalidHandle, 115200));
    EXPECT_FALSE(ApplySerialFlowPosition(kInvalidHandle, 1));
}

// Linux has no 4-bit characters: the opening fails and says so, instead of sending with
// the framing the port had.
TEST_F(SerialLinkTest, DataBitsLinuxCannotSetFailTheOpeningAndSayWhy) {
    const PtySerialPort::Line before = port_.line();
    Link().dataBits = 4;
    // The speed differs from the port's own, so a half-applied opening would show. The speed must
    // still equal the one in before, which proves that nothing was set before the refusal.
    Link().baudRate = 128000;
    EXPECT_FALSE(Send("lost"));
    EXPECT_EQ(StatusText(), u"COM3 is invalid,Please re-select the serial port! (" +
                                FromUtf8(port_.devicePath()) +
                                u": 4 data bits cannot be set on this system — choose 5 to 8 "
                                u"data bits in the communication settings)");
    EXPECT_EQ(Link().serialHandle, kInvalidHandle);
    const PtySerialPort::Line line = port_.line();
    // A failed opening must also give up exclusive use, or the corrected attempt at the end of
    // this test could find the port busy.
    EXPECT_FALSE(line.exclusive);
    EXPECT_EQ(line.speed, before.speed);
    IsChinese = true;
    EXPECT_FALSE(Send("lost"));
    EXPECT_EQ(StatusText(),
              u"COM3无效,请重新选择COM口! (" + FromUtf8(port_.devicePath()) +
                  u": 4 个数据位在本系统上无法设置 — 请在通讯设置中选择 5 到 8 个数据位)");
    // Only the data bits are corrected. The same port then opens and sends, so the earlier
    // failures left nothing behind that blocks it.
    Link().dataBits = 8;
    ASSERT_TRUE(Send("ok"));
    ASSERT_TRUE(port_.waitForBytes(2));
    EXPECT_EQ(port_.bytes(), "ok");
}

// Another program that holds the port exclusively keeps it, even from a privileged user.
TEST_F(SerialLinkTest, PortHeldExclusivelyByAnotherProgramIsBusy) {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int other = open(port_.devicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // The kernel refuses later openings of an exclusive terminal, but lets a privileged process
    // through. The expected busy text therefore needs a check of its own in the opening when the
    // tests run as root.
    ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
    EXPECT_FALSE(Send("x"));
    EXPECT_EQ(StatusText(), u"COM3 is invalid,Please re-select the serial port! (" +
                                FromUtf8(port_.devicePath()) +
                                u": device busy — another program holds it exclusively; close "
                                u"that program and try again)");
    // The exclusive mark belongs to the terminal and not to this descriptor, so it is cleared
    // explicitly before the close and does not depend on who else has the terminal open.
    ioctl(other, TIOCNXCL);
    close(other);
    ASSERT_TRUE(Send("free"));
    ASSERT_TRUE(port_.waitForBytes(4));
}

TEST_F(SerialLinkTest, UnmappedNameIsInvalid) {
    // No port is registered under this name, so there is no device path or system reason to
    // report, and the text ends without the part in brackets.
    Link().comName = u"COM200";
    EXPECT_FALSE(Send("x"));
    EXPECT_EQ(StatusText(), u"COM200 is invalid,Please re-select the serial port!");
    IsChinese = true;
    EXPECT_FALSE(Send("x"));
    EXPECT_EQ(StatusText(), u"COM200无效,请重新选择COM口!");
}

struct SpeedCase {
    uint32_t baudRate;
};
void PrintTo(const SpeedCase &c, std::ostream *out) {
    *out << c.baudRate;
}

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in that base a second time.
class SerialSpeedTest : public SerialLinkTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SerialSpeedTest, OpeningSetsTheSpeed) {
    // The parameter is written after the fixture has set its defaults and before the port opens,
    // the only point at which it can affect this opening.
    Link().baudRate = GetParam().baudRate;
    ASSERT_TRUE(OpenPrinterPort());
    EXPECT_EQ(port_.line().speed, GetParam().baudRate);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SerialSpeedTest,
                         ::testing::Values(SpeedCase{1200}, SpeedCase{9600}, SpeedCase{115200},
                                           SpeedCase{128000}),
                         [](const auto &info) { return std::to_string(info.param.baudRate); });

// A pseudo-terminal always keeps 8 data bits without parity; those are checked on the
// flags the opening asks for (SerialDeviceTest). What the terminal keeps is checked here.
struct StopBitsCase {
    const char *name;
    StopBits stopBits;
    // The number of stop bits read back from the terminal, which can differ from the number asked
    // for.
    int expected;
};
void PrintTo(const StopBitsCase &c, std::ostream *out) {
    *out << c.name;
}

class SerialStopBitsTest : public SerialLinkTest,
                           public ::testing::WithParamInterface<StopBitsCase> {};

TEST_P(SerialStopBitsTest, OpeningSetsTheStopBits) {
    // Seven data bits and mark parity are asked for as well, so the stop bits are tested together
    // with other framing options. Those two are not compared afterwards.
    Link().dataBits = 7;
    Link().parity = Parity::Mark;
    Link().stopBits = GetParam().stopBits;
    ASSERT_TRUE(OpenPrinterPort());
    EXPECT_EQ(port_.line().stopBits, GetParam().expected);
    EXPECT_TRUE(port_.line().raw);
}

// The terminal settings of Linux have a single flag for stop bits, one or two, so one and a half
// comes back as 2.
INSTANTIATE_TEST_SUITE_P(StopBits, SerialStopBitsTest,
                         ::testing::Values(StopBitsCase{"One", StopBits::One, 1},
                                           StopBitsCase{"OneAndAHalfIsTwo", StopBits::OneAndHalf,
                                                        2},
                                           StopBitsCase{"Two", StopBits::Two, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

struct FlowCase {
    const char *name;
    // The positions run from 0 to 3, and the odd ones, 1 and 3, turn XON/XOFF on.
    int position;
    bool xonXoff;
};
void PrintTo(const FlowCase &c, std::ostream *out) {
    *out << c.name;
}

class SerialFlowTest : public SerialLinkTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(SerialFlowTest, FlowPositionSetsXonXoffAndKeepsTheRest) {
    Link().baudRate = 19200;
    Link().flowControl = true;
    ASSERT_TRUE(OpenPrinterPort());
    // Start from the other state, so that the position has something to change.
    ASSERT_TRUE(ApplySerialFlowPosition(Link().serialHandle, GetParam().xonXoff ? 0 : 1));
    // For position 3 the step before sets 0, so XON/XOFF goes from off to on. For position 2 it
    // sets 1, and this call has to switch it off again.
    ASSERT_TRUE(ApplySerialFlowPosition(Link().serialHandle, GetParam().position));
    PtySerialPort::Line line = port_.line();
    EXPECT_EQ(line.xonXoffOut, GetParam().xonXoff);
    EXPECT_EQ(line.xonXoffIn, GetParam().xonXoff);
    // These are the standard XON and XOFF characters, Ctrl-Q and Ctrl-S. They are expected in
    // every position, even where XON/XOFF is off.
    EXPECT_EQ(line.xon, 0x11);
    EXPECT_EQ(line.xoff, 0x13);
    EXPECT_EQ(line.speed, 19200u);
    // Hardware flow control comes from the flag set before the opening. It stays on in all four
    // positions, including 0, so a position changes only the XON/XOFF part.
    EXPECT_TRUE(line.hardwareFlow);
    EXPECT_EQ(line.dataBits, 8);
}

INSTANTIATE_TEST_SUITE_P(Positions, SerialFlowTest,
                         ::testing::Values(FlowCase{"None", 0, false}, FlowCase{"XonXoff", 1, true},
                                           FlowCase{"Rts", 2, false},
                                           FlowCase{"RtsXonXoff", 3, true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
