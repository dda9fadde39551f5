// A send stopped from another thread while it waits for the printer, the control of a
// thread, and what never waits for a send in progress.
#include "link/Link.h"
#include "link/StatusText.h"
#include "tests/support/FreshLink.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/PtySerialPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// A serial printer that has stopped reading: a block larger than the terminal holds
// waits in the middle of its write until the printer reads again.
class StalledSerialTest : public ::testing::Test {
  protected:
    StalledSerialTest() {
        ChangeLinkSettings([](LinkState &link) {
            link.portKind = PortKind::COM;
            link.comName = u"COM3";
        });
        port_.pauseReading();
    }

    // Starts the send of a block on a thread of its own, and returns once part of it has
    // gone and the rest waits.
    void StartStalledSend(SendControl *control) {
        sender_ = std::thread([this, control] {
            result_ = SendToPrinter(reinterpret_cast<const uint8_t *>(block_.data()),
                                    static_cast<int32_t>(block_.size()), control);
            done_ = true;
        });
        for (;;) {
            const std::optional<SendProgress> progress = CurrentSendProgress();
            if (progress && progress->stage == SendProgress::Stage::Sending && progress->sent > 0) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void Join() { sender_.join(); }

    FreshLink link_;
    PtySerialPort port_{u"COM3"};
    const std::string block_ = std::string(64 * 1024, 's');
    std::thread sender_;
    std::atomic<bool> result_{false};
    std::atomic<bool> done_{false};
};

TEST_F(StalledSerialTest, CancelFromAnotherThreadEndsAWriteThatWaitsForThePrinter) {
    SendControl control;
    StartStalledSend(&control);
    EXPECT_TRUE(control.Progress().has_value());
    control.Cancel();
    Join();
    EXPECT_FALSE(result_);
    EXPECT_EQ(StatusText(), u"COM3 send data failed! (cancelled)");
    EXPECT_FALSE(PortIsOpen(PortKind::COM));
    // What waited in the terminal was thrown away with the send.
    port_.resumeReading();
    EXPECT_FALSE(port_.waitForBytes(block_.size(), std::chrono::milliseconds(500)));
}

TEST_F(StalledSerialTest, CancelCurrentSendStopsASendThatPassedNoControl) {
    StartStalledSend(nullptr);
    CancelCurrentSend();
    Join();
    EXPECT_FALSE(result_);
    EXPECT_EQ(StatusText(), u"COM3 send data failed! (cancelled)");
    EXPECT_FALSE(CurrentSendProgress().has_value());
}

// Closing and the settings never wait for the send that holds the link; the close is done
// as soon as that send has ended.
TEST_F(StalledSerialTest, CloseAllPortsAndTheSettingsDoNotWaitForASendInProgress) {
    StartStalledSend(nullptr);
    CloseAllPorts();
    ChangeLinkSettings([](LinkState &link) { link.baudRate = 19200; });
    ChangeBaudRate(38400);
    EXPECT_EQ(LinkSettings().baudRate, 38400u);
    EXPECT_FALSE(done_);
    port_.resumeReading();
    Join();
    EXPECT_TRUE(result_);
    EXPECT_TRUE(port_.waitForBytes(block_.size()));
    EXPECT_FALSE(PortIsOpen(PortKind::COM));
}

TEST(SendControlTest, AControlSetForTheThreadReachesSendsThatPassNone) {
    FreshLink link;
    LoopbackPrinter printer("127.115.4.1");
    ChangeLinkSettings([&](LinkState &settings) {
        settings.portKind = PortKind::NET;
        settings.panelPrinterIp = printer.ip();
    });
    SendControl control;
    control.Cancel();
    {
        SendControlOnThisThread scope(control);
        EXPECT_EQ(ThisThreadSendControl(), &control);
        EXPECT_FALSE(SendToPrinter(reinterpret_cast<const uint8_t *>("job"), 3));
        EXPECT_EQ(StatusText(), u"Network send data failed (cancelled)");
    }
    EXPECT_EQ(ThisThreadSendControl(), nullptr);
    ASSERT_TRUE(SendToPrinter(reinterpret_cast<const uint8_t *>("job"), 3));
    ASSERT_TRUE(printer.waitForConnections(1));
    EXPECT_EQ(printer.connectionCount(), 1u);
}

// Each attempt is told before it is made; a cancel ends the wait for the connection and
// no further attempt follows.
TEST(SendControlTest, CancelEndsTheConnectionAttemptsOfASend) {
    FreshLink link;
    LoopbackPrinter printer("127.115.4.2", 9100, LoopbackPrinter::Mode::NeverAccept);
    ChangeLinkSettings([&](LinkState &settings) {
        settings.portKind = PortKind::NET;
        settings.panelPrinterIp = printer.ip();
        settings.connectTimeout = Timeout{30, 0};
    });
    SendControl control;
    std::atomic<int> attempts{0};
    control.onProgress = [&](const SendProgress &progress) {
        if (progress.stage == SendProgress::Stage::Connecting) {
            attempts = progress.attempt;
            EXPECT_EQ(progress.timeout.seconds, 30);
        }
    };
    std::thread canceller([&] {
        while (attempts == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        control.Cancel();
    });
    EXPECT_FALSE(SendToPrinter(reinterpret_cast<const uint8_t *>("job"), 3, &control));
    canceller.join();
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(StatusText(), u"Network send data failed (cancelled)");
    EXPECT_FALSE(PortIsOpen(PortKind::NET));
}

TEST(SendControlTest, ConnectionOfOnesOwnReportsItsAttemptsAndStopsOnCancel) {
    FreshLink link;
    LoopbackPrinter printer("127.115.4.3", 9100, LoopbackPrinter::Mode::NeverAccept);
    SendControl control;
    std::atomic<int> attempts{0};
    control.onProgress = [&](const SendProgress &progress) { attempts = progress.attempt; };
    std::thread canceller([&] {
        while (attempts == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(control.Progress().has_value());
        control.Cancel();
    });
    int socket = kInvalidHandle;
    EXPECT_EQ(ConnectWithTimeout(socket, printer.ip(), printer.port(), Timeout{30, 0}, control),
              kConnectStopped);
    canceller.join();
    EXPECT_EQ(socket, kInvalidHandle);
    EXPECT_FALSE(control.Progress().has_value());
    // A cancelled control ends its pauses at once.
    EXPECT_FALSE(control.Pause(60 * 1000));
}

}  // namespace
