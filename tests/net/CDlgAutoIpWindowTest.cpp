/*
 * Plays the printers' side for the automatic-IP window and checks what the window sends, lists and
 * reports. A click on 1248 starts a search that sends FIND; the peer takes it and replies with a
 * FOUND, and the window lists the printer by its MAC. A double-click copies that answer into the
 * fields, and 1250 sends them back as a SAVE. Answers come in through the event loop, so tests
 * poll with WaitUntil, whereas results a click gives directly are checked straight away. Tests
 * that open sockets use loopback addresses of their own, so they do not meet each other's
 * datagrams.
 */
#include "net/CDlgAutoIp.h"

#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/StatusText.h"
#include "net/IpAddressField.h"
#include "tests/config/HexBytes.h"
#include "tests/net/support/DatagramPeer.h"
#include "tests/support/FreshLink.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/WindowTestHelpers.h"
#include "tools/virtual-printer/PrinterThread.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << text.toStdString();
}

namespace {

using nettest::Address;
using nettest::DatagramPeer;

// Base of the plain tests and of the three parameterised suites below. It supplies the window with
// redirected sockets, the polling loop and short ways to read the controls.
class AutoIpWindow : public ::testing::Test, protected WindowTestHelpers {
  protected:
    // Drops messages left by an earlier test, since many tests here check that none or exactly one
    // was shown.
    void SetUp() override { MessageBox::takeShownTexts(); }

    // The window with its sockets on a loopback address of the test's own, sending to
    // the given addresses.
    static std::unique_ptr<CDlgAutoIp> Window(const char *local,
                                              std::vector<uint32_t> destinations) {
        auto window = std::make_unique<CDlgAutoIp>();
        DiscoveryEndpoints endpoints;
        endpoints.localAddress = Address(local);
        endpoints.destinations = std::move(destinations);
        // With no interfaces reported, datagrams go only to the given destinations and not out of
        // the computer's real network.
        endpoints.interfaces = [] { return std::vector<Ipv4Interface>{}; };
        // Has to happen before the first click on Search, which opens the sockets.
        window->setEndpoints(std::move(endpoints));
        return window;
    }

    // Runs the window's events until the condition holds; false after 20 s.
    static bool WaitUntil(const std::function<bool()> &condition) {
        QElapsedTimer timer;
        timer.start();
        // The condition is tested before any events run, so one that already holds returns at
        // once. A test must therefore wait for something that is not yet true, such as a higher
        // count.
        while (!condition()) {
            if (timer.elapsed() > 20000) {
                return false;
            }
            // The 10 ms bound brings control back to the condition and the timer even when events
            // keep coming.
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    static QListWidget *List(QWidget *window) { return Find<QListWidget>(window, 1249); }
    // The texts from top to bottom, so a comparison checks the sort order as well as the contents.
    static QStringList Entries(QWidget *window) {
        QStringList entries;
        for (int row = 0; row < List(window)->count(); ++row) {
            entries << List(window)->item(row)->text();
        }
        return entries;
    }
    static QString Selected(QWidget *window) {
        const auto selected = List(window)->selectedItems();
        // An empty string means that nothing is selected.
        return selected.isEmpty() ? QString() : selected.first()->text();
    }
    static QString Answered(QWidget *window) {
        // This label has a word for its object name, unlike the numbered controls that Find looks
        // up.
        return window->findChild<QLabel *>(QStringLiteral("answered"))->text();
    }
    static QString Field(QWidget *window, int id) {
        return Find<IpAddressField>(window, id)->text();
    }
    static void DoubleClick(QWidget *window, int row) {
        QListWidget *list = List(window);
        // The position is in viewport coordinates and nothing is scrolled, so the row has to be in
        // view already; the lists here are short.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    FreshLink link_;
};

// A FOUND as a printer sends it: MAC, two unused bytes, IP, mask, gateway, port, DHCP.
std::vector<uint8_t> Found(const std::string &fields) {
    // The quoted part is sent as characters and each pair after it as one byte. The fields must
    // come to 23 bytes: 6 + 2 + 4 + 4 + 4 + 2 + 1.
    return Hex("\"QV0001FOUND\" " + fields);
}

// One language of the window: the title and, for each control number, the text the control must
// show.
struct LayoutCase {
    const char *name;
    bool chinese;
    const char16_t *title;
    std::vector<std::pair<int, const char16_t *>> texts;
};

void PrintTo(const LayoutCase &c, std::ostream *os) {
    *os << c.name;
}

class AutoIpLayout : public AutoIpWindow, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(AutoIpLayout, OpensEmptyWithTheTextsOfItsLanguage) {
    // The flag matters only while the window is constructed. It is put back right after that,
    // before any check, so a failing check cannot leave later tests in Chinese.
    IsChinese = GetParam().chinese;
    CDlgAutoIp window;
    IsChinese = false;
    EXPECT_EQ(window.windowTitle(), QString::fromUtf16(GetParam().title));
    for (const auto &[id, text] : GetParam().texts) {
        QWidget *control = Find(&window, id);
        // Buttons and check boxes give their text and a group box its title; everything else is
        // taken for a label. A control of another kind would make the last cast null, so a new
        // case may only list these kinds.
        const QString shown = qobject_cast<QAbstractButton *>(control)
                                  ? qobject_cast<QAbstractButton *>(control)->text()
                              : qobject_cast<QGroupBox *>(control)
                                  ? qobject_cast<QGroupBox *>(control)->title()
                                  : qobject_cast<QLabel *>(control)->text();
        EXPECT_EQ(shown, QString::fromUtf16(text)) << id;
    }
    // The window is never shown in this test, so isVisible would be false for every control;
    // isHidden tells which ones were hidden on purpose.
    EXPECT_TRUE(Find(&window, 1256)->isHidden());
    EXPECT_TRUE(Find(&window, 1251)->isHidden());
    EXPECT_FALSE(Find<QCheckBox>(&window, 1256)->isChecked());
    for (int id : {1253, 1254, 1255}) {
        EXPECT_EQ(Field(&window, id), "0.0.0.0") << id;
    }
    EXPECT_EQ(Shown(&window, 1019), "9100");
    EXPECT_TRUE(Find<QLineEdit>(&window, 1019)->isReadOnly());
    EXPECT_EQ(List(&window)->count(), 0);
    // The label is empty until the first search, after which it starts with a count of 0.
    EXPECT_EQ(Answered(&window), "");
}

// Any language but Chinese gets the Portuguese captions. The lambda turns the case name into the
// test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Languages, AutoIpLayout,
                         ::testing::Values(LayoutCase{"Other",
                                                      false,
                                                      u"Definir IP Auto",
                                                      {{1248, u"Buscar"},
                                                       {1252, u"Configuração"},
                                                       {1180, u"Endereço de IP"},
                                                       {1257, u"Máscara de Rede"},
                                                       {1182, u"GateWay"},
                                                       {1258, u"Porta"},
                                                       {1256, u"Use DHCP"},
                                                       {1250, u"Salvar"},
                                                       {1251, u"TestPrint"}}},
                                           LayoutCase{"Chinese",
                                                      true,
                                                      u"自动设置IP",
                                                      {{1248, u"查找"},
                                                       {1252, u"设置"},
                                                       {1180, u"IP地址"},
                                                       {1257, u"子网掩码"},
                                                       {1182, u"网关"},
                                                       {1258, u"端口号"},
                                                       {1256, u"动态地址"},
                                                       {1250, u"保存"},
                                                       {1251, u"测试打印"}}}),
                         [](const auto &info) { return std::string(info.param.name); });

vprinter::Options DiscoveryOnly(const char *address, std::array<uint8_t, 6> mac) {
    vprinter::Options options;
    options.bindAddress = address;
    options.printPort = vprinter::kPortOff;
    options.statusPort = vprinter::kPortOff;
    options.initial.network.mac = mac;
    options.initial.network.ip = {127, 112, 10, static_cast<uint8_t>(Address(address) & 0xFF)};
    return options;
}

// Two virtual printers that share a MAC give one entry; a third with a lower MAC sorts
// first and is the one selected; Search again starts from an empty list.
TEST_F(AutoIpWindow, ListsEachMacOnceInOrderAndSelectsTheFirst) {
    const std::array<uint8_t, 6> shared = {0x02, 0x4B, 0x56, 0x00, 0x00, 0x05};
    vprinter::PrinterThread first(DiscoveryOnly("127.112.10.2", shared));
    vprinter::PrinterThread twin(DiscoveryOnly("127.112.10.3", shared));
    vprinter::PrinterThread lower(DiscoveryOnly("127.112.10.4", {0x02, 0x4B, 0x56, 0, 0, 0x01}));
    for (auto *printer : {&first, &twin, &lower}) {
        // A printer that could not start would otherwise show up only as a wait that runs out.
        ASSERT_EQ(printer->error(), "");
    }
    // Each printer is its own destination, so each gets the FIND and answers it.
    auto window = Window("127.112.10.1", {Address("127.112.10.2"), Address("127.112.10.3"),
                                          Address("127.112.10.4")});
    // The second round must give the same result as the first; entries or counts kept from the
    // first search would show up here.
    for (int search = 0; search < 2; ++search) {
        Click(window.get(), 1248);
        EXPECT_EQ(List(window.get())->count(), 0);
        EXPECT_EQ(Answered(window.get()), "Printers answered: 0");
        // Three answers but two MACs: the count includes both twins, while the list merges them.
        // Waiting for the full text ensures that the third answer is in before the entries are
        // compared.
        ASSERT_TRUE(WaitUntil([&] {
            return Answered(window.get()) == "Printers answered: 3 (2 MAC addresses)";
        })) << Answered(window.get()).toStdString();
        EXPECT_EQ(Entries(window.get()), (QStringList{"02-4B-56-00-00-01", "02-4B-56-00-00-05"}));
        EXPECT_EQ(Selected(window.get()), "02-4B-56-00-00-01");
    }
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
}

// The first entry is selected after each addition while the user has chosen nothing;
// once an entry has been chosen, a late answer leaves the choice alone.
TEST_F(AutoIpWindow, ALateAnswerNeverMovesTheUsersChoice) {
    DatagramPeer printers("127.112.11.2");
    ASSERT_TRUE(printers.bound());
    auto window = Window("127.112.11.1", {Address("127.112.11.2")});
    Click(window.get(), 1248);
    // Taking the FIND first proves that the window's socket is open before anything is sent to it.
    ASSERT_EQ(printers.Receive().size(), kFindLength);
    const std::string tail = " 00 00 C0 00 02 0A FF FF FF 00 C0 00 02 01 8C 23 00";
    printers.Answer(Found("02 00 00 00 00 09" + tail));
    ASSERT_TRUE(WaitUntil([&] { return List(window.get())->count() == 1; }));
    printers.Answer(Found("02 00 00 00 00 05" + tail));
    ASSERT_TRUE(WaitUntil([&] { return List(window.get())->count() == 2; }));
    // The MAC ending in 05 sorts before the one ending in 09 and takes over the selection, as the
    // user has not chosen yet.
    EXPECT_EQ(Selected(window.get()), "02-00-00-00-00-05");

    // Chooses the entry ending in 09, now at row 1. The next answer goes in at row 0 and pushes it
    // to row 2, so a selection kept by row number would end on the wrong printer.
    List(window.get())->setCurrentRow(1);
    printers.Answer(Found("02 00 00 00 00 01" + tail));
    ASSERT_TRUE(WaitUntil([&] { return List(window.get())->count() == 3; }));
    EXPECT_EQ(Entries(window.get()),
              (QStringList{"02-00-00-00-00-01", "02-00-00-00-00-05", "02-00-00-00-00-09"}));
    EXPECT_EQ(Selected(window.get()), "02-00-00-00-00-09");
}

// The addresses of the SAVE payloads below are printer settings carried as bytes to a
// loopback peer; nothing is sent to them.
TEST_F(AutoIpWindow, DoubleClickFillsTheFieldsAndSaveGoesToThatPrinter) {
    DatagramPeer printers("127.112.12.2");
    ASSERT_TRUE(printers.bound());
    auto window = Window("127.112.12.1", {Address("127.112.12.2")});
    // Needed for the checks of the port note below: isVisible is true only when the window itself
    // is shown.
    window->show();
    Click(window.get(), 1248);
    ASSERT_EQ(printers.Receive().size(), kFindLength);
    // Port 90 1F (8080), DHCP on; the second printer has port 9100.
    printers.Answer(Found("00 1A 2B 3C 4D 5E 00 00 C0 00 02 64 FF FF FF 00 C0 00 02 01 90 1F 01"));
    printers.Answer(Found("00 1A 2B 3C 4D 60 00 00 C0 00 02 65 FF FF FF 00 C0 00 02 01 8C 23 00"));
    ASSERT_TRUE(WaitUntil([&] { return List(window.get())->count() == 2; }));

    // Row 0 is the printer ending in 5E, which sorts before the one ending in 60.
    DoubleClick(window.get(), 0);
    EXPECT_EQ(Field(window.get(), 1253), "192.0.2.100");
    EXPECT_EQ(Field(window.get(), 1254), "255.255.255.0");
    EXPECT_EQ(Field(window.get(), 1255), "192.0.2.1");
    // The bytes 90 1F have the low byte first: 0x1F90 is 8080.
    EXPECT_EQ(Shown(window.get(), 1019), "8080");
    EXPECT_TRUE(window->findChild<QLabel *>(QStringLiteral("portNote"))->isVisible());
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("portNote"))->text(),
              "Save sets the port to 9100");
    EXPECT_TRUE(Find<QCheckBox>(window.get(), 1256)->isChecked());

    // Another entry is clicked and the address edited: the SAVE is still for the printer
    // whose answer filled the fields, with port 9100 and its DHCP flag.
    QTest::mouseClick(List(window.get())->viewport(), Qt::LeftButton, {},
                      List(window.get())->visualItemRect(List(window.get())->item(1)).center());
    // Makes sure that the click did move the selection; otherwise the SAVE below would prove
    // nothing about whose answer is used.
    ASSERT_EQ(Selected(window.get()), "00-1A-2B-3C-4D-60");
    Find<IpAddressField>(window.get(), 1253)->setAddress(0xC0000232);  // 192.0.2.50
    Click(window.get(), 1250);
    // Asks for a datagram of the SAVE length because further FINDs of the running search may still
    // arrive in between. In the result the IP ends in 32, which is 50, and the port has changed
    // from 90 1F to 8C 23.
    EXPECT_EQ(HexOf(printers.ReceiveOfLength(kSaveLength)),
              HexOf(Hex("\"QV0001SAVE\" 00 1A 2B 3C 4D 5E 00 00 C0 00 02 32 FF FF FF 00 "
                        "C0 00 02 01 8C 23 01")));
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());

    // This printer already uses port 9100 and has DHCP off, so the note must go away and the box
    // must be cleared again.
    DoubleClick(window.get(), 1);
    EXPECT_EQ(Shown(window.get(), 1019), "9100");
    EXPECT_FALSE(window->findChild<QLabel *>(QStringLiteral("portNote"))->isVisible());
    EXPECT_FALSE(Find<QCheckBox>(window.get(), 1256)->isChecked());
}

// A set of field values that Save must refuse, with the exact message expected. Each case has its
// own pair of loopback addresses, one for the window and one for the peer.
struct RefusalCase {
    const char *name;
    const char *local;
    const char *peer;
    uint32_t ip;
    uint32_t mask;
    uint32_t gateway;
    const char *message;
};

void PrintTo(const RefusalCase &c, std::ostream *os) {
    *os << c.name;
}

class AutoIpSaveRefusal : public AutoIpWindow, public ::testing::WithParamInterface<RefusalCase> {};

// A refused SAVE sends nothing: the first SAVE the printer sees is the good one that
// follows, for the first entry, which is selected and was never double-clicked.
TEST_P(AutoIpSaveRefusal, SendsNothingAndSaysWhy) {
    const RefusalCase &c = GetParam();
    DatagramPeer printers(c.peer);
    ASSERT_TRUE(printers.bound());
    auto window = Window(c.local, {Address(c.peer)});
    Click(window.get(), 1248);
    ASSERT_EQ(printers.Receive().size(), kFindLength);
    printers.Answer(Found("00 1A 2B 3C 4D 5E 00 00 C0 00 02 64 FF FF FF 00 C0 00 02 01 8C 23 00"));
    ASSERT_TRUE(WaitUntil([&] { return List(window.get())->count() == 1; }));

    // Typed after the answer has been listed, so an entry is selected and only the field values
    // can stop the SAVE.
    Find<IpAddressField>(window.get(), 1253)->setAddress(c.ip);
    Find<IpAddressField>(window.get(), 1254)->setAddress(c.mask);
    Find<IpAddressField>(window.get(), 1255)->setAddress(c.gateway);
    Click(window.get(), 1250);
    // The same text has to appear in the message box and in the status line.
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{c.message});
    EXPECT_EQ(QString::fromStdU16String(StatusText()), c.message);

    Find<IpAddressField>(window.get(), 1253)->setAddress(0xC0000232);  // 192.0.2.50
    Find<IpAddressField>(window.get(), 1254)->setAddress(0xFFFFFF00);
    Find<IpAddressField>(window.get(), 1255)->setAddress(0xC0000201);
    Click(window.get(), 1250);
    EXPECT_EQ(HexOf(printers.ReceiveOfLength(kSaveLength)),
              HexOf(Hex("\"QV0001SAVE\" 00 1A 2B 3C 4D 5E 00 00 C0 00 02 32 FF FF FF 00 "
                        "C0 00 02 01 8C 23 00")));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, AutoIpSaveRefusal,
    ::testing::Values(
        // A fresh window's fields after a search without a double-click.
        RefusalCase{"AsOpened", "127.112.13.1", "127.112.13.2", 0, 0, 0,
                    "The IP address 0.0.0.0 cannot be given to a printer (it could not be "
                    "reached any more); nothing was sent!"},
        RefusalCase{"MaskWithAGap", "127.112.13.3", "127.112.13.4", 0xC0000232, 0xFFFF00FF,
                    0xC0000201,
                    "The subnet mask 255.255.0.255 is not a valid mask (its ones must come "
                    "first, without a gap); nothing was sent!"},
        RefusalCase{"GatewayElsewhere", "127.112.13.5", "127.112.13.6", 0xC0000232, 0xFFFFFF00,
                    0xC0000301,
                    "The gateway 192.0.3.1 is not in the printer's subnet "
                    "192.0.2.0/255.255.255.0; nothing was sent!"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AutoIpWindow, SaveWithoutAnEntrySendsNothingAndSaysNothing) {
    DatagramPeer printers("127.112.13.8");
    ASSERT_TRUE(printers.bound());
    auto window = Window("127.112.13.7", {Address("127.112.13.8")});
    // The fields are valid, so they give no reason for a refusal message; the only thing lacking
    // is an entry to send to.
    Find<IpAddressField>(window.get(), 1253)->setAddress(0xC0000232);
    Find<IpAddressField>(window.get(), 1254)->setAddress(0xFFFFFF00);
    Find<IpAddressField>(window.get(), 1255)->setAddress(0xC0000201);
    Click(window.get(), 1250);
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    // The first datagram that comes is the FIND of a search started afterwards.
    Click(window.get(), 1248);
    // A SAVE sent earlier would be first in the peer's queue, and its length is not that of a
    // FIND.
    EXPECT_EQ(printers.Receive().size(), kFindLength);
}

TEST_F(AutoIpWindow, APortHeldByAnotherProgramIsReported) {
    // Takes the window's own local address first, so the window cannot open its socket there.
    DatagramPeer holder("127.112.14.1", false);
    ASSERT_TRUE(holder.bound());
    auto window = Window("127.112.14.1", {Address("127.112.14.2")});
    Click(window.get(), 1248);
    // Checked without running events: the click itself reports the failure.
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{"UDP port 9000 is in use by another program"});
    EXPECT_EQ(QString::fromStdU16String(StatusText()),
              "UDP port 9000 is in use by another program");
    EXPECT_EQ(Answered(window.get()), "Printers answered: 0\nThe search has stopped.");
}

// The worker has sent its three FINDs and waits for an answer that never comes.
TEST_F(AutoIpWindow, ClosingWhileTheSearchWaitsEndsItAtOnceAndQuietly) {
    DatagramPeer silent("127.112.15.2");
    ASSERT_TRUE(silent.bound());
    auto window = Window("127.112.15.1", {Address("127.112.15.2")});
    Click(window.get(), 1248);
    // Waits for all three FINDs, so the window is closed while the search has nothing left to do
    // but wait.
    for (int find = 0; find < 3; ++find) {
        ASSERT_EQ(silent.Receive().size(), kFindLength);
    }
    // Destroys the window with its search still running; the destructor has to end the search
    // without waiting for an answer.
    window.reset();
    // Delivers anything the search had still queued, which must neither show a message nor reach
    // the window that is gone.
    QApplication::processEvents();
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
}

TEST_F(AutoIpWindow, NoAnswerAfterAWhileSuggestsAFirewall) {
    DatagramPeer silent("127.112.16.2");
    ASSERT_TRUE(silent.bound());
    auto window = Window("127.112.16.1", {Address("127.112.16.2")});
    Click(window.get(), 1248);
    // The count alone is a single line, so a line break means that the hint has been added. It has
    // to come within the 20 s of WaitUntil.
    ASSERT_TRUE(WaitUntil([&] { return Answered(window.get()).contains('\n'); }));
    EXPECT_EQ(Answered(window.get()),
              "Printers answered: 0\nNo printer has answered. A firewall may be dropping the "
              "replies on UDP port 9000.");
}

TEST_F(AutoIpWindow, FindThatCannotLeaveIsReported) {
    auto window = Window("127.112.16.3", {0xFFFFFFFF});
    Click(window.get(), 1248);
    // This failure arrives later through the event loop, so it is polled. The loop uses
    // shownTexts, which leaves the message in place for takeShownTexts to compare.
    ASSERT_TRUE(WaitUntil([] { return !MessageBox::shownTexts().isEmpty(); }));
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{"FIND could not be sent out of any network interface: Network is "
                          "unreachable"});
}

// No interface can broadcast by the time Save is pressed: the SAVE goes nowhere, and the
// window says so instead of looking as if it had been sent.
TEST_F(AutoIpWindow, SaveThatCannotLeaveIsReported) {
    DatagramPeer printers("127.112.16.5");
    ASSERT_TRUE(printers.bound());
    auto window = Window("127.112.16.4", {Address("127.112.16.5")});
    Click(window.get(), 1248);
    ASSERT_EQ(printers.Receive().size(), kFindLength);
    printers.Answer(Found("00 1A 2B 3C 4D 5E 00 00 C0 00 02 64 FF FF FF 00 C0 00 02 01 8C 23 00"));
    ASSERT_TRUE(WaitUntil([&] { return List(window.get())->count() == 1; }));
    // Neither destinations nor interfaces, so there is nowhere to send. It replaces the working
    // endpoints only after a printer has been listed, because Save does nothing without an entry.
    DiscoveryEndpoints nowhere;
    nowhere.localAddress = Address("127.112.16.4");
    nowhere.interfaces = [] { return std::vector<Ipv4Interface>{}; };
    window->setEndpoints(nowhere);
    // Valid values again, so the SAVE passes the field checks and fails only when it is sent.
    Find<IpAddressField>(window.get(), 1253)->setAddress(0xC0000232);  // 192.0.2.50
    Find<IpAddressField>(window.get(), 1254)->setAddress(0xFFFFFF00);
    Find<IpAddressField>(window.get(), 1255)->setAddress(0xC0000201);
    Click(window.get(), 1250);
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{"SAVE could not be sent out of any network interface: Network is "
                          "unreachable"});
}

TEST_F(AutoIpWindow, TheHiddenDhcpBoxSwitchesTheFieldsOffAndOn) {
    CDlgAutoIp window;
    // The user cannot reach this box, so the test clicks it directly. It starts unchecked: the
    // first click turns DHCP on and disables the address, mask and gateway fields, and the second
    // enables them again.
    Click(&window, 1256);
    for (int id : {1253, 1254, 1255}) {
        EXPECT_FALSE(Find(&window, id)->isEnabled()) << id;
    }
    Click(&window, 1256);
    for (int id : {1253, 1254, 1255}) {
        EXPECT_TRUE(Find(&window, id)->isEnabled()) << id;
    }
}

// One outcome of a test print: how the printer at the address behaves, the language, the bytes it
// must receive and the final status text. An empty received means that no connection is expected
// to deliver anything.
struct TestPrintCase {
    const char *name;
    const char *address;
    LoopbackPrinter::Mode mode;
    bool chinese;
    std::string received;
    const char16_t *status;
};

void PrintTo(const TestPrintCase &c, std::ostream *os) {
    *os << c.name;
}

class AutoIpTestPrint : public AutoIpWindow, public ::testing::WithParamInterface<TestPrintCase> {
  protected:
    // The language is put back here and not in the test body, because a failed ASSERT leaves the
    // body early.
    ~AutoIpTestPrint() override { IsChinese = false; }
};

// The hidden Test Print connects to port 9100 of the IP field with the link's
// connection time-out (here 200 ms), so a printer that never accepts costs three short
// attempts, not the system's two minutes.
TEST_P(AutoIpTestPrint, SendsItsTextToTheFieldsAddress) {
    const TestPrintCase &c = GetParam();
    LoopbackPrinter printer(c.address, 9100, c.mode);
    ChangeLinkSettings([](LinkState &link) { link.connectTimeout = {0, 200000}; });
    IsChinese = c.chinese;
    CDlgAutoIp window;
    Find<IpAddressField>(&window, 1253)->setAddress(printer.ip());
    Click(&window, 1251);
    // The status is compared straight after the click, so the whole print, including failed
    // attempts, runs inside it.
    EXPECT_EQ(QString::fromStdU16String(StatusText()), QString::fromUtf16(c.status));
    // The refused and never accepted cases have no connection to look at, so connection(0) must
    // not be asked for.
    if (!c.received.empty()) {
        // Waits for the connection to end, so the comparison sees everything that was sent and not
        // just a first part.
        ASSERT_TRUE(printer.waitForAllEnded());
        EXPECT_EQ(HexOf(Bytes(printer.connection(0))), HexOf(Bytes(c.received)));
    }
    // An override cursor set during the print must be removed after success and failure alike, or
    // the whole application would keep it.
    EXPECT_FALSE(QApplication::overrideCursor());
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, AutoIpTestPrint,
    ::testing::Values(
        TestPrintCase{"English", "127.112.17.1", LoopbackPrinter::Mode::Accept, false,
                      "Welcome use Auto Set IP\n", u"Network send data successfully"},
        TestPrintCase{"Chinese", "127.112.17.2", LoopbackPrinter::Mode::Accept, true,
                      "\xBB\xB6\xD3\xAD\xCA\xB9\xD3\xC3\xD7\xD4\xB6\xAFIP\xC9\xE8\xD6\xC3\n",
                      u"NET:发送数据成功!"},
        TestPrintCase{"Refused", "127.112.17.3", LoopbackPrinter::Mode::Refuse, false, "",
                      u"Network connection failed!"},
        TestPrintCase{"NeverAccepted", "127.112.17.4", LoopbackPrinter::Mode::NeverAccept, true, "",
                      u"NET:连接失败!"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
