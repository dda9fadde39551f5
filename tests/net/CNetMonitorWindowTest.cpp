// The network status monitor window against the virtual printer's status port on
// loopback: the lamps, the main window's status line, the log of conditions, and every
// way of ending the worker.
#include "net/CNetMonitor.h"

#include "controls/MainStatusLine.h"
#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/ProgramFiles.h"
#include "link/StatusText.h"
#include "platform/Clock.h"
#include "tests/support/BuildFiles.h"
#include "tests/support/FreshLink.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/WindowTestHelpers.h"
#include "tools/virtual-printer/PrinterThread.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts threads by the worker's own name, so Qt's and the printer's threads don't disturb the
// result. Zero means the worker has really ended, not just been asked to.
size_t MonitorThreads() {
    return ThreadCount(StatusMonitor::kThreadName);
}

const QString kConnected = "Network monitoring connection is successful, are monitoring!";
const QString kQuit = "Network monitoring has quit!";
// One letter per lamp in the order Lamps() reads them, from id 1093 to 1102. The ninth is Sem
// Papel, the tenth Online.
const std::string kAllGreen = "GGGGGGGGGG";
const std::string kAllBlack = "KKKKKKKKKK";
// Nine black lamps and a red Online lamp: the look right after a connection is lost, which differs
// from the all-black look of a stopped monitor.
const std::string kLost = "KKKKKKKKKR";

uint32_t HostOrder(const std::string &dotted) {
    in_addr address{};
    inet_pton(AF_INET, dotted.c_str(), &address);
    return ntohl(address.s_addr);
}

// 14:02:11 today, in local time.
std::time_t At140211() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 14;
    local.tm_min = 2;
    local.tm_sec = 11;
    // With -1, mktime works out itself whether daylight saving applies at 14:02:11. The flag
    // copied from the present moment could shift the result by an hour on a day the clocks change.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// The failed connection attempts ConnectWithTimeout reports.
class Attempts {
  public:
    Attempts() {
        // The count is guarded by the mutex because attempts are made on the monitor's worker
        // while the test reads count() on its own thread.
        SetConnectAttemptObserver([this](int, int) {
            std::lock_guard lock(mutex_);
            count_++;
        });
    }
    // The observer holds a pointer to this object, so it has to be taken out before the object
    // goes.
    ~Attempts() { SetConnectAttemptObserver({}); }
    int count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

  private:
    std::mutex mutex_;
    int count_ = 0;
};

// Stands in for the main window: statusLine_ plays its status line and the link settings its
// printer-IP field. A test starts a printer, clicks the monitor's buttons by id and then waits on
// what the window shows.
class NetMonitorWindowTest : public ::testing::Test, protected WindowTestHelpers {
  protected:
    void SetUp() override {
        RegisterMainStatusLine(&statusLine_);
        // The result is dropped; the call is there so that message texts left by an earlier test
        // are not taken for this one's.
        MessageBox::takeShownTexts();
    }

    void TearDown() override {
        // statusLine_ is destroyed with the fixture after this, so the registered pointer must not
        // outlive the test. The clock goes back too, or the fixed time would reach later tests.
        RegisterMainStatusLine(nullptr);
        SetClockSource({});
    }

    // The virtual printer with its status port 4000 on the address, which the main
    // window's printer-IP field holds.
    void StartPrinter(const std::string &address, bool silent = false) {
        vprinter::Options options;
        options.bindAddress = address;
        options.printPort = vprinter::kPortOff;
        options.statusPort = 4000;
        options.discoveryPort = vprinter::kPortOff;
        options.keepInMemory = true;
        options.initial.silentStatusPort = silent;
        // The new printer is built before the one held here is destroyed. A test that restarts on
        // the same address must therefore reset printer_ first, or both would want port 4000 at
        // once.
        printer_ = std::make_unique<vprinter::PrinterThread>(options);
        // A failure here returns from this helper alone: the link settings stay unchanged and the
        // calling test runs on.
        ASSERT_EQ(printer_->error(), "");
        ChangeLinkSettings([&](LinkState &link) { link.panelPrinterIp = HostOrder(address); });
    }

    // Every painting of the window's lamps, as the lamps look afterwards.
    void Watch(CNetMonitor &window) {
        // Recording at the signal catches looks that are replaced before WaitUntil polls again.
        // The history belongs to the fixture, which outlives the window declared inside a test.
        QObject::connect(&window, &CNetMonitor::lampsPainted,
                         [this, &window] { history_.push_back(Lamps(&window)); });
    }

    // "R" red, "G" green, "K" black, "." no picture, as the lamps are drawn on screen.
    static std::string Lamps(QWidget *window) {
        std::string lamps;
        for (int id = 1093; id <= 1102; ++id) {
            // grab() renders the label itself, so the lamps can be read even when the window was
            // never shown.
            const QImage image = Find<QLabel>(window, id)->grab().toImage();
            const QColor c = image.pixelColor(image.width() / 2 + 2, image.height() / 2 + 2);
            // One pixel near the centre decides. (255,0,0) gives R and (0,0,0) gives K, while a
            // light grey background such as (240,240,240) is over 150 in both red and green and
            // ends as a dot.
            lamps += c.red() > 150 && c.green() < 150                  ? 'R'
                     : c.green() > 150 && c.red() < 150                ? 'G'
                     : c.red() < 90 && c.green() < 90 && c.blue() < 90 ? 'K'
                                                                       : '.';
        }
        return lamps;
    }

    static QStringList LogLines(QWidget *window) {
        auto *log = window->findChild<QPlainTextEdit *>("conditionLog");
        EXPECT_NE(log, nullptr);
        // Empty parts are skipped because splitting an empty log would otherwise give one empty
        // line, and isEmpty() would be false.
        return log ? log->toPlainText().split('\n', Qt::SkipEmptyParts) : QStringList();
    }

    // Runs the event loop until the condition holds; false when 20 s went by first.
    static bool WaitUntil(const std::function<bool()> &condition) {
        QElapsedTimer timer;
        timer.start();
        // The condition is tested before events run, so one that already holds returns at once. It
        // is called on the test's thread and may read widgets directly.
        while (!condition()) {
            if (timer.elapsed() > 20000) {
                return false;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // The history from the index given holds these lamps, in this order.
    bool SawInOrder(const std::vector<std::string> &wanted, size_t from = 0) const {
        // Other paintings may lie between the wanted ones, and one painting matches at most one of
        // them. For wanted green, lost, green, the history green, green, lost, green matches at
        // its first, third and fourth entries.
        size_t next = 0;
        for (size_t i = from; i < history_.size() && next < wanted.size(); ++i) {
            next += history_[i] == wanted[next] ? 1 : 0;
        }
        return next == wanted.size();
    }

    static int MonitorSocket() { return LinkSettings().monitorSocket; }

    // Members are destroyed in reverse order, so the printer's thread has ended before statusLine_
    // and link_ go.
    FreshLink link_;
    QLineEdit statusLine_;
    std::unique_ptr<vprinter::PrinterThread> printer_;
    std::vector<std::string> history_;

  private:
};

TEST_F(NetMonitorWindowTest, OpensWithItsTextsInEveryLanguageAndNoLampLit) {
    // The Chinese setting must make no difference here: the title stays English and the labels
    // Portuguese.
    IsChinese = true;
    CNetMonitor window;
    EXPECT_EQ(window.windowTitle(), "LAN Monitor");
    EXPECT_EQ(Find<QGroupBox>(&window, 1131)->title(), "LAN Monitor");
    EXPECT_EQ(Find<QPushButton>(&window, 1014)->text(), "Iniciar");
    EXPECT_EQ(Find<QPushButton>(&window, 1015)->text(), "Parar");
    EXPECT_EQ(Find<QPushButton>(&window, 1016)->text(), "Retornar");
    const QStringList labels = {"Recuperação Automática",
                                "Erro Fatal",
                                "Ocupada",
                                "Sensor Pouco Papel",
                                "Gaveta Aberta",
                                "Avanço de Papel",
                                "Guilhotina",
                                "Tampa Aberta",
                                "Sem Papel",
                                "Online"};
    for (int lamp = 0; lamp < 10; ++lamp) {
        EXPECT_EQ(Find<QLabel>(&window, 1120 + lamp)->text(), labels[lamp]);
    }
    // Ten dots: no lamp has a picture before the first painting.
    EXPECT_EQ(Lamps(&window), "..........");
    EXPECT_TRUE(LogLines(&window).isEmpty());
}

TEST_F(NetMonitorWindowTest, StartLightsTheLampsGreenAndReportsTheConnection) {
    // The tests use different 127.x addresses because the status port is 4000 each time; that way
    // one test's listener cannot get in another's way.
    StartPrinter("127.113.4.1");
    CNetMonitor window;
    window.show();
    Click(&window, 1014);
    // Lamps and status line are waited for together, since one may change before the other.
    EXPECT_TRUE(
        WaitUntil([&] { return Lamps(&window) == kAllGreen && statusLine_.text() == kConnected; }));
    EXPECT_NE(MonitorSocket(), kInvalidHandle);
}

TEST_F(NetMonitorWindowTest, TheLampsAndTheLogFollowThePrinter) {
    // Set before Start, so that the first log line already carries the fixed time.
    SetClockSource(At140211);
    StartPrinter("127.113.4.2");
    CNetMonitor window;
    window.show();
    Click(&window, 1014);
    // Each change is waited for on the lamps before the next command. Paper put out and back
    // between two status replies would never be seen, and its log lines would be missing.
    ASSERT_TRUE(WaitUntil([&] { return Lamps(&window) == kAllGreen; }));
    (*printer_)->Control("set paper-out on");
    EXPECT_TRUE(WaitUntil([&] { return Lamps(&window) == "GGGGGGGGRG"; }));
    (*printer_)->Control("set paper-out off");
    EXPECT_TRUE(WaitUntil([&] { return Lamps(&window) == kAllGreen; }));
    (*printer_)->Control("set drawer-open on");
    // The fifth lamp, Gaveta Aberta, is the red one.
    EXPECT_TRUE(WaitUntil([&] { return Lamps(&window) == "GGGGRGGGGG"; }));
    EXPECT_EQ(LogLines(&window),
              (QStringList{"14:02:11 Online on", "14:02:11 Sem Papel on", "14:02:11 Sem Papel off",
                           "14:02:11 Gaveta Aberta on"}));
}

TEST_F(NetMonitorWindowTest, APrinterThatGoesIsShownLostAndFoundAgainWhenItReturns) {
    StartPrinter("127.113.4.3");
    CNetMonitor window;
    // Watching starts before the click, as the lost look may be gone again by the time the screen
    // is polled.
    Watch(window);
    window.show();
    Click(&window, 1014);
    ASSERT_TRUE(WaitUntil([&] { return Lamps(&window) == kAllGreen; }));
    printer_.reset();
    EXPECT_TRUE(WaitUntil([&] { return SawInOrder({kLost}); }));
    EXPECT_TRUE(WaitUntil([&] { return Lamps(&window) == kAllBlack; }));
    // section(' ', 1) cuts off the time, which comes from the real clock in this test: "09:30:00
    // Online off" leaves "Online off".
    EXPECT_EQ(LogLines(&window).last().section(' ', 1), "Online off");

    // Marks where the history stands. Searching from the start would find the green of the first
    // connection and pass without a second one.
    const size_t lost = history_.size();
    // The text of the first connection could still stand here and satisfy the wait below.
    statusLine_.clear();
    StartPrinter("127.113.4.3");
    EXPECT_TRUE(WaitUntil(
        [&] { return SawInOrder({kAllGreen}, lost) && statusLine_.text() == kConnected; }));
    EXPECT_TRUE(WaitUntil([&] { return LogLines(&window).last().section(' ', 1) == "Online on"; }));
}

TEST_F(NetMonitorWindowTest, AStatusPortThatNeverAnswersIsLeftAfterFiveEmptyReads) {
    StartPrinter("127.113.4.4", true);
    CNetMonitor window;
    Watch(window);
    window.show();
    Click(&window, 1014);
    // The silent port still accepts, so the lamps turn green on connecting, go to lost when no
    // reply comes, and turn green again on the next connection.
    EXPECT_TRUE(WaitUntil([&] { return SawInOrder({kAllGreen, kLost, kAllGreen}); }));
    const std::vector<uint8_t> requests = (*printer_)->Captured(vprinter::kConfigStream);
    // Five requests of three bytes each.
    ASSERT_GE(requests.size(), 15u);
    // A request may be only partly captured when the bytes are read, so an incomplete tail is left
    // out: with 17 bytes the loop compares at 0, 3, 6, 9 and 12 and ignores the last two.
    for (size_t i = 0; i + 3 <= requests.size(); i += 3) {
        EXPECT_EQ(std::vector<uint8_t>(requests.begin() + i, requests.begin() + i + 3),
                  (std::vector<uint8_t>{0x1B, 0x76, 0x00}));
    }
}

// The status texts expected under one language setting; name becomes the suffix of the test's
// name.
struct LanguageCase {
    const char *name;
    bool chinese;
    QString connected;
    QString quit;
};

class NetMonitorStop : public NetMonitorWindowTest,
                       public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(NetMonitorStop, PaintsEverythingBlackAtOnceAndTheWorkerQuits) {
    IsChinese = GetParam().chinese;
    StartPrinter(std::string("127.113.4.") + (GetParam().chinese ? "6" : "5"));
    CNetMonitor window;
    window.show();
    Click(&window, 1014);
    ASSERT_TRUE(WaitUntil(
        [&] { return Lamps(&window) == kAllGreen && statusLine_.text() == GetParam().connected; }));
    Click(&window, 1015);
    // No events run between the click and this check, so the button's handler has to paint the
    // lamps itself rather than leave it to the worker.
    EXPECT_EQ(Lamps(&window), kAllBlack);
    EXPECT_TRUE(WaitUntil([&] { return statusLine_.text() == GetParam().quit; }));
    EXPECT_TRUE(WaitUntil([&] { return MonitorThreads() == 0; }));
    // Delivers what the worker may have queued before it ended. A late reply must not light the
    // lamps again after Stop.
    QApplication::processEvents();
    EXPECT_EQ(Lamps(&window), kAllBlack);
    EXPECT_EQ(QString::fromStdU16String(StatusText()), GetParam().quit);
    EXPECT_EQ(MonitorSocket(), kInvalidHandle);
}

INSTANTIATE_TEST_SUITE_P(Languages, NetMonitorStop,
                         ::testing::Values(LanguageCase{"English", false, kConnected, kQuit},
                                           LanguageCase{
                                               "Chinese", true,
                                               QString::fromUtf16(u"网络监控: 连接成功,正在监控！"),
                                               QString::fromUtf16(u"网络监控已退出")}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(NetMonitorWindowTest, ReturnStopsTheWorkerAndClosesTheWindow) {
    StartPrinter("127.113.4.7");
    CNetMonitor window;
    window.show();
    Click(&window, 1014);
    ASSERT_TRUE(WaitUntil([&] { return Lamps(&window) == kAllGreen; }));
    Click(&window, 1016);
    EXPECT_FALSE(window.isVisible());
    // Checked with no event loop in between: the click may return only once the worker has ended.
    // The quit text, in contrast, is waited for below.
    EXPECT_EQ(MonitorThreads(), 0u);
    EXPECT_EQ(Lamps(&window), kAllBlack);
    EXPECT_TRUE(WaitUntil([&] { return statusLine_.text() == kQuit; }));
    EXPECT_EQ(MonitorSocket(), kInvalidHandle);
}

// The attempt against a printer that never accepts would take three seconds, and three
// failed attempts, if the close waited for it.
TEST_F(NetMonitorWindowTest, ClosingDuringAConnectionAttemptLeavesNoThread) {
    LoopbackPrinter printer("127.113.4.8", 4000, LoopbackPrinter::Mode::NeverAccept);
    ChangeLinkSettings([&](LinkState &link) { link.panelPrinterIp = printer.ip(); });
    // Declared before the window, so it is destroyed after it and the observer stays valid while
    // the worker can still report.
    Attempts attempts;
    CNetMonitor window;
    Watch(window);
    window.show();
    Click(&window, 1014);
    EXPECT_EQ(StatusText(), u"Network Monitoring is open!");
    // Online alone is lit while the attempt runs; the other nine lamps have not been painted yet
    // and still show no picture.
    ASSERT_TRUE(WaitUntil([&] { return SawInOrder({".........G"}); }));
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(MonitorThreads(), 0u);
    EXPECT_LT(attempts.count(), 3);
}

TEST_F(NetMonitorWindowTest, StartWhileMonitoringStartsNothingNew) {
    StartPrinter("127.113.4.9");
    CNetMonitor window;
    window.show();
    Click(&window, 1014);
    ASSERT_TRUE(WaitUntil([&] { return Lamps(&window) == kAllGreen; }));
    Click(&window, 1014);
    // A second worker would count as 2 here. The lamps are read straight after the click too, so a
    // repaint by Start would show.
    EXPECT_EQ(MonitorThreads(), 1u);
    EXPECT_EQ(Lamps(&window), kAllGreen);
}

// Two addresses for the same monitor; followPrinterIp says which one Start must use.
struct AddressCase {
    const char *name;
    bool followPrinterIp;
    const char *panelIp;
    const char *monitorIp;
};

class NetMonitorAddress : public NetMonitorWindowTest,
                          public ::testing::WithParamInterface<AddressCase> {};

// The printer listens on the address the monitor must take; nobody listens on the other.
TEST_P(NetMonitorAddress, StartTakesTheMonitorAddressByTheDefaultMonitorIpFlag) {
    const AddressCase &c = GetParam();
    const char *listening = c.followPrinterIp ? c.panelIp : c.monitorIp;
    StartPrinter(listening);
    ChangeLinkSettings([&](LinkState &link) {
        link.defaultMonitorIp = c.followPrinterIp;
        link.panelPrinterIp = HostOrder(c.panelIp);
        link.monitorIp = HostOrder(c.monitorIp);
        // A port nobody listens on, which Start has to replace with 4000.
        link.monitorPort = 9999;
    });
    CNetMonitor window;
    window.show();
    Click(&window, 1014);
    EXPECT_EQ(LinkSettings().monitorIp, HostOrder(listening));
    EXPECT_EQ(LinkSettings().monitorPort, 4000);
    EXPECT_TRUE(WaitUntil([&] { return statusLine_.text() == kConnected; }));
}

INSTANTIATE_TEST_SUITE_P(
    Flag, NetMonitorAddress,
    ::testing::Values(AddressCase{"FollowsThePrinterIp", true, "127.113.5.1", "127.113.5.99"},
                      AddressCase{"KeepsItsOwnIp", false, "127.113.5.98", "127.113.5.2"}),
    [](const auto &info) { return std::string(info.param.name); });

// Red cannot be decoded and green is missing: those lamps keep what they showed, and no
// message is shown.
TEST_F(NetMonitorWindowTest, PicturesThatCannotBeReadLeaveTheirLampsAsTheyWere) {
    TempFolder folder;
    const QString lamps = QString::fromStdString(folder.file("Bmp_Led"));
    ASSERT_TRUE(QDir().mkpath(lamps));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(ProgramDataPath("Bmp_Led/Black.bmp")),
                            lamps + "/Black.bmp"));
    QFile red(lamps + "/Red.bmp");
    ASSERT_TRUE(red.open(QIODevice::WriteOnly));
    // The text begins with the BMP signature "BM", but no valid header follows, so the file opens
    // and its decoding fails.
    red.write("BM not a picture");
    red.close();
    // In place before the window exists, so the broken folder is used whenever the window loads
    // its pictures.
    const ProgramFolderFor brokenPictures(folder.path());

    SetClockSource(At140211);
    StartPrinter("127.113.4.10");
    (*printer_)->Control("set paper-out on");
    CNetMonitor window;
    window.show();
    // Stop paints with Black.bmp, the one readable picture. This gives the lamps a look that can
    // be seen to stay; from dots, an unchanged lamp could not be told from a blank one.
    Click(&window, 1015);
    EXPECT_EQ(Lamps(&window), kAllBlack);
    Click(&window, 1014);
    // The lamps cannot show that a reply came, so the log is what tells it.
    EXPECT_TRUE(WaitUntil([&] { return LogLines(&window).contains("14:02:11 Sem Papel on"); }));
    EXPECT_EQ(Lamps(&window), kAllBlack);
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
}

}  // namespace
