// The network panel of the main window against loopback printers (port 9100 for the
// connection test, port 4000 for the printer's settings) and a serial pty: the connection
// test, Set New IP, Set ID, Refresh and Ping. Tests that reach beyond loopback run in a
// network namespace of their own.
#include "tests/app/MainWindowFixture.h"

#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/StatusText.h"
#include "net/CPingWindow.h"
#include "platform/WatchedProcess.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/PrivateNetwork.h"
#include "tests/support/PtySerialPort.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

namespace {

// Shown alone in the box, but followed by a second sentence in the status line when the printer is
// not found at its new address.
constexpr char kSetIpDone[] = "Printer address set success！";
constexpr char kNetConnectFailed[] =
    "Network connection failed! If to confirm the current printer IP is correct, the cable "
    "interface connected, and restart the printer after the connection fails, you can try to "
    "increase timeout";

// Fixture for the panel tests. The helpers that open the window write the settings first, because
// the window takes its port and printer address from them as it opens. A test that needs a private
// network has to enter it before calling them.
class NetworkPanelTest : public MainWindowTest {
  protected:
    void OpenWithPrinterIp(const std::string &address) {
        WriteSettings("Printer Address", "IP", address);
        Open();
    }
    void OpenOnSerial() {
        // The pseudo-terminal has to exist under the name COM3 before the window opens, and the
        // member keeps it alive for the rest of the test.
        serial_ = std::make_unique<PtySerialPort>(u"COM3");
        WriteSettings("Printer Set", "Port Select", "1");
        WriteSettings("Port Name", "Com Name", "COM3");
        Open();
    }
    void Type(int fieldId, const QString &text) {
        auto *field = Find<QLineEdit>(fieldId);
        field->clear();
        QTest::keyClicks(field, text);
    }
    // Clicks a button of the panel and waits until its step has ended.
    void RunStep(int id) {
        Click(id);
        // A step disables its button before the click returns and enables it again at its end, so
        // the enabled button marks the end. The event round that follows delivers what is still
        // queued.
        ASSERT_TRUE(WaitUntil([&] { return Find<QAbstractButton>(id)->isEnabled(); }));
        QApplication::processEvents();
    }
    QString Field(int id) { return Find<QLineEdit>(id)->text(); }
    static uint32_t MonitorIp() { return LinkSettings().monitorIp; }

    std::unique_ptr<PtySerialPort> serial_;
};

// One outcome of the connection test: the language, how the printer's port behaves, the
// default-monitor-IP flag, and the one text expected both in the box and in the status line.
struct ConnectCase {
    const char *name;
    bool chinese;
    LoopbackPrinter::Mode mode;
    bool defaultMonitorIp;
    const char *address;
    const char *expected;
};

// GoogleTest finds this overload through the argument's type and prints the case name in messages
// instead of the bytes of the struct.
void PrintTo(const ConnectCase &test, std::ostream *os) {
    *os << test.name;
}

class ConnectionTest : public NetworkPanelTest,
                       public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectionTest, ReportsInChineseOrPortugueseAndKeepsTheConnection) {
    const ConnectCase &test = GetParam();
    LoopbackPrinter printer(test.address, 9100, test.mode);
    OpenWithPrinterIp(test.address);
    // Command 32840 switches to Chinese. Without it the result of this step is told in Portuguese.
    if (test.chinese) {
        Trigger(32840);
    }
    // Differs from the address in all four cases, so a monitor address that was kept cannot be
    // mistaken for one that was overwritten.
    constexpr uint32_t kOtherMonitor = 0x7F6F0163;  // 127.111.1.99
    // Done after opening, so that nothing loaded with the window replaces these two values before
    // the step runs.
    ChangeLinkSettings([&](LinkState &link) {
        link.defaultMonitorIp = test.defaultMonitorIp;
        link.monitorIp = kOtherMonitor;
    });
    RunStep(1015);
    EXPECT_EQ(StatusLine(), QString::fromUtf8(test.expected));
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{QString::fromUtf8(test.expected)});
    const bool accepted = test.mode == LoopbackPrinter::Mode::Accept;
    if (accepted) {
        EXPECT_TRUE(printer.waitForConnections(1));
    }
    // The connection of a successful test stays open for later use; a refused one leaves the port
    // closed.
    EXPECT_EQ(PortIsOpen(PortKind::NET), accepted);
    const LinkState link = LinkSettings();
    // The printer address is taken over even when the connection fails, as the two refused cases
    // check.
    EXPECT_EQ(link.printerIp, printer.ip());
    // The monitor address follows the printer IP only with the default-monitor-IP flag.
    EXPECT_EQ(link.monitorIp, test.defaultMonitorIp ? printer.ip() : kOtherMonitor);
}

// The flag is set in the Chinese cases and clear in the Portuguese ones, so both of its values
// meet a success and a failure. Each case has a loopback address of its own, which keeps the
// connections of one case away from the next.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ConnectionTest,
    ::testing::Values(ConnectCase{"ChineseSuccess", true, LoopbackPrinter::Mode::Accept, true,
                                  "127.111.1.1", "连接成功"},
                      ConnectCase{"PortugueseSuccess", false, LoopbackPrinter::Mode::Accept, false,
                                  "127.111.1.2", "Conexão Bem Sucedida"},
                      ConnectCase{"ChineseFailure", true, LoopbackPrinter::Mode::Refuse, true,
                                  "127.111.1.3", "连接失败"},
                      ConnectCase{"PortugueseFailure", false, LoopbackPrinter::Mode::Refuse, false,
                                  "127.111.1.4", "Conexão Falhou"}),
    [](const auto &info) { return std::string(info.param.name); });

// The new address 192.168.1.100 is looked for after the change, so this test runs in a
// network namespace of its own, where only loopback exists and nothing leaves.
TEST_F(NetworkPanelTest, SetNewIpOverTheNetworkSendsToPort4000AndTakesTheNewAddress) {
    // Has to come before the printer is made: a socket belongs to the namespace in which it was
    // created, so a listener made earlier would be out of the window's reach.
    if (!EnterPrivateNetwork()) {
        GTEST_SKIP() << "no private network namespace here (needs root)";
    }
    LoopbackPrinter printer("127.111.2.1", 4000);
    OpenWithPrinterIp("127.111.2.1");
    // The new address is used as the window offers it; the bytes expected below depend on this
    // value.
    ASSERT_EQ(Field(1012), "192.168.1.100");
    RunStep(1016);
    ASSERT_TRUE(printer.waitForBytes(8));
    // The last four bytes are the new address in network order: C0 A8 01 64 is 192.168.1.100.
    EXPECT_EQ(printer.bytes(), BytesOf({0x1F, 0x1B, 0x1F, 0x22, 0xC0, 0xA8, 0x01, 0x64}));
    EXPECT_EQ(Field(1011), "192.168.1.100");
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{kSetIpDone});
    // The command itself was delivered, so the box reports success; the search at the new address
    // fails because nothing in this namespace has it, and that is added to the status line alone.
    EXPECT_EQ(StatusLine(), QString(kSetIpDone) +
                                " The printer does not answer at its new address 192.168.1.100 "
                                "(port 9100).");
    EXPECT_EQ(MonitorIp(), printer.ip());
    EXPECT_EQ(LinkSettings().panelPrinterIp, 0xC0A80164u);
}

// One command sent over the serial port: the button to press, the field it reads, the text typed
// there and the exact bytes that must arrive.
struct BlockCase {
    const char *name;
    int button;
    int field;
    const char *typed;  // nullptr: the field as the window opens
    std::string expected;
};

void PrintTo(const BlockCase &test, std::ostream *os) {
    *os << test.name;
}

class SerialBlocks : public NetworkPanelTest, public ::testing::WithParamInterface<BlockCase> {};

// With a serial port selected, the same buttons send a longer block than over the network, with
// the octets of the field as its last four bytes.
TEST_P(SerialBlocks, GoThroughSendToPrinterWithTheOctetsAsTyped) {
    OpenOnSerial();
    if (GetParam().typed != nullptr) {
        Type(GetParam().field, QString::fromUtf8(GetParam().typed));
    }
    RunStep(GetParam().button);
    // Waits for the full length of the case, 11 bytes for an address and 13 for an ID, before the
    // contents are compared.
    ASSERT_TRUE(serial_->waitForBytes(GetParam().expected.size()));
    EXPECT_EQ(serial_->bytes(), GetParam().expected);
    // A single arg() fills both places marked %1. The two numbers agree because this is the first
    // block sent since the window opened.
    EXPECT_EQ(StatusLine(), QStringLiteral("COM3 has been sent the data,if the printer is no "
                                           "action,please detect connection! current sended:%1 "
                                           "bytes,total sended:%1 bytes ")
                                .arg(GetParam().expected.size()));
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SerialBlocks,
    ::testing::Values(
        BlockCase{"NewIpAsOpened", 1016, 1012, nullptr,
                  BytesOf({0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x50, 0xC0, 0xA8, 0x01, 0x64})},
        // Leading zeros are decimal: 010 is ten, not eight.
        BlockCase{"LeadingZerosAreDecimal", 1016, 1012, "192.168.001.010",
                  BytesOf({0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x50, 0xC0, 0xA8, 0x01, 0x0A})},
        // 300 cannot be typed: the field keeps 30 rather than becoming 255.255.255.255.
        BlockCase{"OctetOver255CannotBeTyped", 1016, 1012, "1.2.3.300",
                  BytesOf({0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x50, 0x01, 0x02, 0x03, 0x1E})},
        BlockCase{"NewId", 1017, 1013, "1.2.3.4",
                  BytesOf({0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x44, 0x00, 0x77, 0x01, 0x02, 0x03,
                           0x04})}),
    [](const auto &info) { return std::string(info.param.name); });

// Over the network the ID goes out as nine bytes, the octets 1 to 4 followed by a zero byte.
// Unlike a successful connection test, this step closes its connection when it is done.
TEST_F(NetworkPanelTest, SetIdOverTheNetworkSendsToPort4000WithoutABox) {
    LoopbackPrinter printer("127.111.4.1", 4000);
    OpenWithPrinterIp("127.111.4.1");
    Type(1013, "1.2.3.4");
    RunStep(1017);
    ASSERT_TRUE(printer.waitForBytes(9));
    EXPECT_EQ(printer.bytes(), BytesOf({0x1F, 0x1B, 0x1F, 0x33, 0x01, 0x02, 0x03, 0x04, 0x00}));
    EXPECT_EQ(StatusLine(), "Network send data successfully");
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    EXPECT_FALSE(PortIsOpen(PortKind::NET));
}

// A refused step and the two places where it may be reported. A null box means that no message box
// may appear at all, not that its text is ignored.
struct FailureCase {
    const char *name;
    bool chinese;
    int button;
    const char *address;
    const char *status;  // the status line afterwards
    const char *box;     // nullptr: none
};

void PrintTo(const FailureCase &test, std::ostream *os) {
    *os << test.name;
}

// The status line as the window opens. A case that expects it proves that the step left the line
// alone.
constexpr char kStartStatus[] = "Status Bar: Real-time display of print status!";

class PanelFailures : public NetworkPanelTest, public ::testing::WithParamInterface<FailureCase> {};

// The printer's port refuses connections, so both commands fail before a byte can go out. The
// address field has to keep the old printer address.
TEST_P(PanelFailures, SayWhatWentWrongAndSendNothing) {
    const FailureCase &test = GetParam();
    LoopbackPrinter printer(test.address, 4000, LoopbackPrinter::Mode::Refuse);
    OpenWithPrinterIp(test.address);
    if (test.chinese) {
        Trigger(32840);
    }
    RunStep(test.button);
    EXPECT_EQ(StatusLine(), QString::fromUtf8(test.status));
    // Compares the whole list, so an additional box fails the test just as a missing one does.
    EXPECT_EQ(MessageBox::takeShownTexts(),
              test.box ? QStringList{QString::fromUtf8(test.box)} : QStringList{});
    EXPECT_EQ(Field(1011), QString::fromUtf8(test.address));
}

// The two commands report in different places: Set New IP in a box with the status line untouched,
// Set ID in the status line without a box. Both are run in both languages.
INSTANTIATE_TEST_SUITE_P(
    Refused, PanelFailures,
    ::testing::Values(
        // A failed connection of Set New IP is told in a box alone.
        FailureCase{"SetNewIp", false, 1016, "127.111.5.1", kStartStatus, "Connection fails!"},
        FailureCase{"SetNewIpChinese", true, 1016, "127.111.5.2", kStartStatus, "连接失败!"},
        FailureCase{"SetId", false, 1017, "127.111.5.3", kNetConnectFailed, nullptr},
        FailureCase{"SetIdChinese", true, 1017, "127.111.5.4",
                    "NET:连接失败!,如果确认当前打印机IP正确、网线接口等连接完好,"
                    "且重启打印机后仍然连接失败，可尝试加大超时!",
                    nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// 192.168.123.100 lies in no subnet of a namespace with loopback alone, and no interface
// carries the local IP, so the adapter cannot be read and nothing is sent or changed.
TEST_F(NetworkPanelTest, SetNewIpWithoutAnAdapterForThePrinterSendsNothing) {
    // Outside the namespace the computer might have an interface in the printer's subnet, and then
    // the step would not fail at reading the adapter.
    if (!EnterPrivateNetwork()) {
        GTEST_SKIP() << "no private network namespace here (needs root)";
    }
    OpenWithPrinterIp("192.168.123.100");
    RunStep(1016);
    const QString expected = QStringLiteral(
        "Failed to read the local IP，Determine the local connections are correct, please try "
        "again!");
    EXPECT_EQ(StatusLine(), expected);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{expected});
    // The printer address field would hold the new address had the step taken it over.
    EXPECT_EQ(Field(1011), "192.168.123.100");
}

// The computer's own address comes from its interfaces: the default route's first, never
// the loopback one that the host name resolves to.
TEST_F(NetworkPanelTest, LocalIpIsTheAddressOfTheDefaultRouteInterface) {
    // The || keeps the ip commands from running unless the private namespace was entered, so they
    // cannot touch the computer's real interfaces. Both ends of the veth pair get an address in a
    // subnet of their own, and the default route alone decides between them.
    if (!EnterPrivateNetwork() ||
        !SetUpNetwork("ip link add korvex0 type veth peer name korvex1 && "
                      "ip addr add 10.77.0.5/24 dev korvex0 && ip link set korvex0 up && "
                      "ip addr add 10.88.0.5/24 dev korvex1 && ip link set korvex1 up && "
                      "ip route add default via 10.77.0.1 dev korvex0")) {
        GTEST_SKIP() << "no private network namespace with a veth pair here (needs root)";
    }
    Open();
    // The start has to be finished before the field is read, as the panel is not part of the first
    // paint here.
    FinishStart();
    EXPECT_EQ(Field(1010), "10.77.0.5");
    ASSERT_TRUE(SetUpNetwork("ip route replace default via 10.88.0.1 dev korvex1"));
    Click(1014);
    EXPECT_EQ(Field(1010), "10.88.0.5");
    // Deleting one end of a veth pair removes the other too, so both addresses and the default
    // route are gone and loopback is left.
    ASSERT_TRUE(SetUpNetwork("ip link del korvex0"));
    // A typed value that belongs to no interface: if the refresh wrote anything into the field, or
    // emptied it, the comparison would show it.
    Type(1010, "10.1.1.1");
    Click(1014);
    EXPECT_EQ(Field(1010), "10.1.1.1");  // no address of its own: the field stays
}

// Shown in the first paint (full view), the panel has the computer's address in it already.
TEST_F(NetworkPanelTest, PanelShownAtStartHasTheLocalIpInItsFirstPaint) {
    if (!EnterPrivateNetwork() ||
        !SetUpNetwork("ip link add korvex0 type veth peer name korvex1 && "
                      "ip addr add 10.77.0.5/24 dev korvex0 && ip link set korvex0 up && "
                      "ip route add default via 10.77.0.1 dev korvex0")) {
        GTEST_SKIP() << "no private network namespace with a veth pair here (needs root)";
    }
    WriteSettings("Printer Set", "Full View", "1");
    Open();
    // Read without FinishStart(), unlike in the test above, so the address must have been there
    // when the window was first shown.
    EXPECT_EQ(Field(1010), "10.77.0.5");
}

// The first connection attempt of the step holds until the test lets it go: were the step
// run on the window thread, the click would never return.
TEST_F(NetworkPanelTest, AStepRunsOffTheWindowThreadWithThePanelDisabled) {
    LoopbackPrinter printer("127.111.6.1", 9100, LoopbackPrinter::Mode::Refuse);
    OpenWithPrinterIp("127.111.6.1");
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    // Called for the connection attempts of the step, on the step's own thread. The first attempt
    // waits at the gate and later ones pass. The predicate covers a release that comes before the
    // wait. The lambda refers to locals of the test, so the step has to end before the test
    // returns.
    SetConnectAttemptObserver([&](int attempt, int) {
        std::unique_lock lock(mutex);
        if (attempt == 1) {
            changed.wait(lock, [&] { return released; });
        }
    });
    // Changes the flag under the mutex, so the waiting thread cannot miss the change between
    // testing the flag and going to sleep.
    auto release = [&] {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    };
    // The panel's buttons that a running step has to disable, the LAN monitor's 1067 among them.
    const int panel[] = {1014, 1015, 1016, 1017, 1018, 1022, 1067};

    // Disabled beforehand to show that the end of a step restores the state from before it instead
    // of enabling all buttons.
    Find<QAbstractButton>(1018)->setEnabled(false);
    Click(1015);
    for (int id : panel) {
        EXPECT_FALSE(Find<QAbstractButton>(id)->isEnabled()) << id;
    }
    // An assertion, because the next line dereferences the cursor.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Click(1015);  // disabled: no second step
    release();
    ASSERT_TRUE(WaitUntil([&] { return Find<QAbstractButton>(1015)->isEnabled(); }));
    EXPECT_EQ(StatusLine(), "Conexão Falhou");
    // Exactly one text: a second step started by the second click would have left another box.
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"Conexão Falhou"});
    EXPECT_FALSE(Find<QAbstractButton>(1018)->isEnabled());  // as it was before the step
    EXPECT_TRUE(Find<QAbstractButton>(1016)->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Choosing the LAN port during a step enables the network buttons once it has ended.
    {
        // Closes the gate again for the next step. The braces give the mutex back before release()
        // locks it; held any longer, it would block both release() and the observer.
        std::lock_guard lock(mutex);
        released = false;
    }
    Click(1015);
    // The choice of the LAN port arrives while the step is held, and must not enable the buttons
    // under it.
    Click(1003);
    for (int id : panel) {
        EXPECT_FALSE(Find<QAbstractButton>(id)->isEnabled()) << id;
    }
    release();
    ASSERT_TRUE(WaitUntil([&] { return Find<QAbstractButton>(1015)->isEnabled(); }));
    // Button 1018 was disabled when this step began, so restoring the old state alone would leave
    // it disabled; the choice made meanwhile has to win.
    EXPECT_TRUE(Find<QAbstractButton>(1018)->isEnabled());
}

// The port never accepts the connection, so Set ID is still under way when the window closes.
TEST_F(NetworkPanelTest, ClosingWaitsForTheStepAndShowsNothingAfterwards) {
    LoopbackPrinter printer("127.111.6.2", 4000, LoopbackPrinter::Mode::NeverAccept);
    OpenWithPrinterIp("127.111.6.2");
    Click(1017);
    CloseWindow();
    // Gives a result that is still queued its chance to be delivered; without this round a late
    // box would go unnoticed.
    QApplication::processEvents();
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(PortIsOpen(PortKind::NET));
}

// Returns the first visible ping window, or null if there is none, which is what the failed start
// is checked by. The caller does not own the window.
CPingWindow *OpenPingWindow() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *ping = qobject_cast<CPingWindow *>(widget); ping && ping->isVisible()) {
            return ping;
        }
    }
    return nullptr;
}

// The ping asked for is the printer's; a stand-in that behaves like ping (a line a
// second until Ctrl+C, then its summary) runs in its place, so nothing is pinged.
TEST_F(NetworkPanelTest, PingShowsTheContinuousPingOfThePrinterUntilStopped) {
    const std::string standIn = link_.folder().file("ping");
    // The temporary stream is closed at the end of the statement, so the script is complete before
    // it is run. On an interrupt the shell runs the trap at the latest when the current sleep
    // ends, prints the summary and exits.
    std::ofstream(standIn) << "#!/bin/sh\n"
                              "trap 'echo \"--- $1 ping statistics ---\"; exit 0' INT\n"
                              "echo \"PING $1\"\n"
                              "while :; do echo \"64 bytes from $1\"; sleep 1; done\n";
    ASSERT_EQ(chmod(standIn.c_str(), 0700), 0);
    std::vector<LaunchRequest> asked;
    // Records what the window asked for and returns what is run instead: the program is exchanged,
    // the arguments stay, so the script receives the printer's address as $1.
    SetWatchHandler([&](const LaunchRequest &request) {
        asked.push_back(request);
        return LaunchRequest{standIn, request.arguments};
    });
    Open();
    Click(1018);
    // The launch has happened within the click, so the handler can be taken away before the
    // checks.
    SetWatchHandler({});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].program, "/usr/bin/ping");
    EXPECT_EQ(asked[0].arguments, std::vector<std::string>{"192.168.123.100"});
    CPingWindow *ping = OpenPingWindow();
    ASSERT_NE(ping, nullptr);
    EXPECT_EQ(ping->windowTitle(), "Ping 192.168.123.100");
    auto *output = ping->findChild<QPlainTextEdit *>("output");
    // Reads the window's text anew at each call, since the output grows while the test waits.
    auto shown = [&] { return output->toPlainText(); };
    ASSERT_TRUE(WaitUntil([&] { return shown().contains("64 bytes from 192.168.123.100"); }));
    auto *stop = ping->findChild<QPushButton *>("stop");
    EXPECT_EQ(stop->text(), "Stop");
    stop->click();
    ASSERT_TRUE(WaitUntil([&] { return !ping->running(); }));
    // Only the beginning and the end are compared: how many reply lines lie between them depends
    // on when the stop takes effect.
    EXPECT_TRUE(shown().startsWith("PING 192.168.123.100\n64 bytes from 192.168.123.100\n"))
        << shown().toStdString();
    EXPECT_TRUE(shown().endsWith("--- 192.168.123.100 ping statistics ---\nping has ended."))
        << shown().toStdString();
    EXPECT_FALSE(stop->isEnabled());
    ping->close();
}

// The launch is led to a program that does not exist. The message still names /usr/bin/ping, the
// program that was asked for, and no ping window may be left open.
TEST_F(NetworkPanelTest, APingThatCannotStartIsReported) {
    SetWatchHandler([](const LaunchRequest &) {
        return LaunchRequest{"/nonexistent/ping", {"127.111.9.2"}};
    });
    Open();
    Click(1018);
    SetWatchHandler({});
    const QString expected = "Could not start /usr/bin/ping: No such file or directory";
    EXPECT_EQ(StatusLine(), expected);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{expected});
    EXPECT_EQ(OpenPingWindow(), nullptr);
}

}  // namespace
