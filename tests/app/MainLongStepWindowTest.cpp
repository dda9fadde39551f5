// A send that takes long runs beside the window: the window keeps turning, a modal
// progress window shows how far the send has come, and Cancel stops it.
#include "tests/app/MainWindowFixture.h"

#include "link/Link.h"
#include "net/IpAddressField.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/PtySerialPort.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The size appears again as 20000 in the expected progress and status texts, so the two must
// change together.
constexpr int kBlockSize = 20000;
constexpr int kTickMilliseconds = 50;

// Finds the window by object name and returns null while none is visible; a hidden one left among
// the top-level widgets does not count.
QWidget *ShownProgressWindow() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("progressWindow") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// A missing label gives an empty text, which none of the patterns used here match.
QString ProgressText(QWidget *progress) {
    auto *text = progress->findChild<QLabel *>(QStringLiteral("progressText"));
    return text != nullptr ? text->text() : QString();
}

// A timer that must keep firing while the window waits for the printer: the longest gap
// between two of its ticks tells whether the window thread ever stood still.
class Liveness {
  public:
    // The clock starts before the timer and last_ is 0, so the wait for the first tick counts as a
    // gap too. Ticks at 50, 100 and 400 ms give a longest gap of 300.
    Liveness() {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            longestGap_ = std::max(longestGap_, now - last_);
            last_ = now;
            ++ticks_;
        });
        timer_.start(kTickMilliseconds);
    }
    void stop() { timer_.stop(); }
    int ticks() const { return ticks_; }
    qint64 longestGap() const { return longestGap_; }
    qint64 elapsed() const { return clock_.elapsed(); }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longestGap_ = 0;
    int ticks_ = 0;
};

// Looks at the progress window as the step runs; act is called on every look while it
// shows.
class ProgressWatch {
  public:
    // The looks happen inside the event loop that runs during Click(1031), so a watch must be
    // built before that click. act runs on the window thread and may click on the progress window.
    explicit ProgressWatch(std::function<void(QWidget *progress)> act) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget *progress = ShownProgressWindow()) {
                texts_.push_back(ProgressText(progress));
                // Stays true once seen, because the progress window is gone by the time the test
                // asks.
                modal_ = modal_ || progress->isModal();
                act_(progress);
            }
        });
        timer_.start(kTickMilliseconds);
    }
    const std::vector<QString> &texts() const { return texts_; }
    bool modal() const { return modal_; }

  private:
    QTimer timer_;
    std::function<void(QWidget *)> act_;
    std::vector<QString> texts_;
    bool modal_ = false;
};

// The pattern may match anywhere in a text unless it is anchored with ^ and $.
bool AnyMatches(const std::vector<QString> &texts, const QString &pattern) {
    const QRegularExpression expression(pattern);
    return std::any_of(texts.begin(), texts.end(),
                       [&](const QString &text) { return expression.match(text).hasMatch(); });
}

class LongStepTest : public MainWindowTest {
  protected:
    // Prepares everything but the send itself, so that a test can start its Liveness and
    // ProgressWatch before it clicks 1031.
    void PrintBlockOverSlowSerialLine() {
        port_.setReadRate(1000);
        Open();
        Click(1001);
        ChooseSerialPort(QStringLiteral("COM3"));
        SetContent(QString(kBlockSize, QLatin1Char('A')));
    }

    PtySerialPort port_{u"COM3"};
};

TEST_F(LongStepTest, SlowSerialLineKeepsTheWindowTurningAndCancelStopsTheSend) {
    PrintBlockOverSlowSerialLine();
    Liveness liveness;
    bool clickedBeside = false;
    bool cancelled = false;
    // Once some bytes have gone, a click on the cutter test must reach nothing; then
    // Cancel.
    ProgressWatch watch([&](QWidget *progress) {
        // The first digit must be 1 to 9, so "Sent 0 of 20000 bytes" does not match and Cancel is
        // not pressed before bytes have gone out.
        if (!AnyMatches({ProgressText(progress)},
                        QStringLiteral("^Sent [1-9][0-9]* of 20000 bytes$"))) {
            return;
        }
        // The two clicks fall on separate looks: the first match clicks beside the progress
        // window, a later one cancels.
        if (!clickedBeside) {
            clickedBeside = true;
            QTest::mouseClick(Find<QPushButton>(1027), Qt::LeftButton);
            return;
        }
        if (!cancelled) {
            // Set before the click, so that no further look presses Cancel again.
            cancelled = true;
            QTest::mouseClick(progress->findChild<QPushButton *>(QStringLiteral("progressCancel")),
                              Qt::LeftButton);
        }
    });
    // Returns only when the send has ended, so the time read next is the length of the whole step.
    Click(1031);
    const qint64 handlerTime = liveness.elapsed();
    liveness.stop();

    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(watch.modal());
    EXPECT_EQ(StatusLine(), QStringLiteral("COM3 send data failed! (cancelled)"));
    EXPECT_EQ(ShownProgressWindow(), nullptr);
    // The window turned all the while: generous bounds, a liveness check only.
    EXPECT_GE(liveness.ticks(), int(handlerTime / kTickMilliseconds / 4));
    EXPECT_LT(liveness.longestGap(), 1000);
    // What was not sent yet is thrown away: the printer never gets the whole block, and
    // the click beside the progress window sent nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // The pause above gives bytes already under way time to arrive; a send that had gone on unseen
    // would show in the count.
    EXPECT_LT(port_.bytes().size(), size_t(kBlockSize));
    // The block holds nothing but the letter A, so a 0x1D byte could only come from some other
    // command.
    EXPECT_EQ(port_.bytes().find('\x1D'), std::string::npos);
    EXPECT_FALSE(PortIsOpen(PortKind::COM));
}

TEST_F(LongStepTest, SlowSerialLineWithoutCancelDeliversEveryByte) {
    PrintBlockOverSlowSerialLine();
    Liveness liveness;
    // Does nothing on a look; the watch only collects the texts.
    ProgressWatch watch([](QWidget *) {});
    Click(1031);
    const qint64 handlerTime = liveness.elapsed();
    liveness.stop();

    EXPECT_TRUE(AnyMatches(watch.texts(), QStringLiteral("^Sent [1-9][0-9]* of 20000 bytes$")));
    EXPECT_EQ(StatusLine(),
              QStringLiteral("COM3 has been sent the data,if the printer is no action,please "
                             "detect connection! current sended:20000 bytes,total sended:20000 "
                             "bytes "));
    // Asks for a quarter of the ticks a perfect timer would give: a step of 4000 ms has room for
    // 80, and 20 are enough. A busy machine passes, a blocked window thread does not.
    EXPECT_GE(liveness.ticks(), int(handlerTime / kTickMilliseconds / 4));
    EXPECT_LT(liveness.longestGap(), 1000);
    // The slow reader may still be taking bytes after the send has returned, so the comparison
    // waits for the full count.
    ASSERT_TRUE(port_.waitForBytes(kBlockSize, std::chrono::seconds(60)));
    EXPECT_EQ(port_.bytes(), std::string(kBlockSize, 'A'));
}

TEST_F(LongStepTest, PrinterThatNeverAcceptsLeavesTheWindowTurningUntilTheFailureText) {
    LoopbackPrinter printer("127.115.1.1", 9100, LoopbackPrinter::Mode::NeverAccept);
    Open();
    Find<IpAddressField>(1011)->setAddress(printer.ip());
    // Three attempts of 5 seconds each keep the test near 15 seconds and leave each attempt's text
    // up for many looks.
    ChangeLinkSettings([](LinkState &link) { link.connectTimeout = Timeout{5, 0}; });
    Liveness liveness;
    ProgressWatch watch([](QWidget *) {});
    Click(1031);
    const qint64 handlerTime = liveness.elapsed();
    liveness.stop();

    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Every attempt must have been seen with its own number; %1 is replaced by 1, 2 and 3 in
        // turn.
        EXPECT_TRUE(AnyMatches(
            watch.texts(), QStringLiteral("^Connecting to 127\\.115\\.1\\.1:9100, attempt %1 of 3 "
                                          "\\(time-out 5 s\\)$")
                               .arg(attempt)))
            << attempt;
    }
    EXPECT_EQ(StatusLine(),
              QStringLiteral("Network connection failed! If to confirm the current printer IP is "
                             "correct, the cable interface connected, and restart the printer "
                             "after the connection fails, you can try to increase timeout"));
    EXPECT_GE(liveness.ticks(), int(handlerTime / kTickMilliseconds / 4));
    EXPECT_LT(liveness.longestGap(), 1000);
}

TEST_F(LongStepTest, CancelDuringTheConnectionEndsTheAttemptsAndSaysSo) {
    LoopbackPrinter printer("127.115.1.2", 9100, LoopbackPrinter::Mode::NeverAccept);
    Open();
    Find<IpAddressField>(1011)->setAddress(printer.ip());
    // Far longer than the cancel should take, so the step ends through the click and not through a
    // time-out.
    ChangeLinkSettings([](LinkState &link) { link.connectTimeout = Timeout{30, 0}; });
    ProgressWatch watch([](QWidget *progress) {
        // No flag is kept here: each look clicks again for as long as the first attempt is still
        // shown.
        if (ProgressText(progress).contains(QStringLiteral("attempt 1 of 3"))) {
            QTest::mouseClick(progress->findChild<QPushButton *>(QStringLiteral("progressCancel")),
                              Qt::LeftButton);
        }
    });
    Click(1031);
    EXPECT_EQ(StatusLine(), QStringLiteral("Network send data failed (cancelled)"));
    // A second attempt would show its text for up to 30 seconds, so looks 50 ms apart could hardly
    // miss it.
    EXPECT_FALSE(AnyMatches(watch.texts(), QStringLiteral("attempt 2 of 3")));
}

}  // namespace
