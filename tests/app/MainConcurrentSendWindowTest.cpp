// The automatic sender and the Print command's long step send at the same time while the
// window changes the port again and again: every block arrives whole, where the port was
// when its send began. This test also runs under ThreadSanitizer with the window layer
// (test.sh, build/tsan-windows).
#include "tests/app/MainWindowFixture.h"

#include "link/Link.h"
#include "net/IpAddressField.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/PtySerialPort.h"

#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kAutoBlock("auto\0", 5);
const std::string kPrintBlock(3000, 'P');
constexpr int kPrints = 30;

// Whether bytes are whole blocks, one after the other; counts each kind.
bool WholeBlocks(std::string bytes, int &autos, int &prints) {
    while (!bytes.empty()) {
        if (bytes.rfind(kAutoBlock, 0) == 0) {
            ++autos;
            bytes.erase(0, kAutoBlock.size());
        } else if (bytes.rfind(kPrintBlock, 0) == 0) {
            ++prints;
            bytes.erase(0, kPrintBlock.size());
        } else {
            return false;
        }
    }
    return true;
}

class ConcurrentSendTest : public MainWindowTest {};

TEST_F(ConcurrentSendTest, AutoSendAndPrintGoOnWhileThePortChanges) {
    LoopbackPrinter network("127.115.6.1");
    PtySerialPort serial(u"COM3");
    Open();
    Find<IpAddressField>(1011)->setAddress(network.ip());
    ChooseSerialPort(QStringLiteral("COM3"));

    SetContent(QStringLiteral("auto"));
    Find<QLineEdit>(1082)->setText(QStringLiteral("1"));
    Click(1081);
    SetContent(QString::fromStdString(kPrintBlock));
    Find<QLineEdit>(1020)->setText(QString::number(kPrints));

    // While Print's step runs, the window goes from the network to the serial port and
    // back, as a user clicking the radios would.
    int changes = 0;
    QTimer changer;
    QObject::connect(&changer, &QTimer::timeout, [&] {
        Click(changes % 2 == 0 ? 1001 : 1003);
        ++changes;
    });
    changer.start(5);
    Trigger(32802);
    changer.stop();

    Click(1081);
    ASSERT_TRUE(WaitUntil([&] {
        return StatusLine().startsWith(QStringLiteral("Automatic sending thread was exit"));
    }));
    CloseAllPorts();
    // Every network print rests 25 ms, so the step lasts long enough for the window to
    // turn and change the port at least once while it runs.
    EXPECT_GE(changes, 1);

    int autos = 0;
    int prints = 0;
    ASSERT_TRUE(network.waitForAllEnded());
    for (size_t i = 0; i < network.connectionCount(); ++i) {
        // A network send is a connection of its own, with exactly its block.
        int a = 0;
        int p = 0;
        EXPECT_TRUE(WholeBlocks(network.connection(i), a, p)) << "connection " << i;
        EXPECT_EQ(a + p, 1) << "connection " << i;
        autos += a;
        prints += p;
    }
    // What the serial port took comes as it was sent, block after block, once the
    // terminal has passed it all on.
    std::string received = serial.bytes();
    for (int look = 0; look < 100; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (serial.bytes() == received) {
            break;
        }
        received = serial.bytes();
    }
    EXPECT_TRUE(WholeBlocks(received, autos, prints));
    EXPECT_EQ(prints, kPrints);
    EXPECT_GT(autos, 0);
}

}  // namespace
