// The common look of the secondary windows and the main window's shared status line.
#include "controls/KorvexDialog.h"
#include "controls/MainStatusLine.h"

#include "link/StatusText.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {
TEST(KorvexLook, LabelsSitOnTheLightBlueAreaAndEditsStayWhite) {
    KorvexDialog dialog;
    dialog.resize(200, 80);
    // Blanks keep any glyph away from the pixel sampled inside the label.
    auto *label = new QLabel(QStringLiteral("  "), &dialog);
    label->setGeometry(10, 10, 60, 20);
    auto *edit = new QLineEdit(&dialog);
    edit->setGeometry(10, 40, 100, 24);
    dialog.show();
    const QImage picture = dialog.grab().toImage();
    EXPECT_EQ(picture.pixelColor(40, 20), QColor(239, 247, 255));
    // This point lies outside both children, so it shows the dialog's own background.
    EXPECT_EQ(picture.pixelColor(180, 70), QColor(239, 247, 255));
    EXPECT_EQ(picture.pixelColor(60, 52), QColor(Qt::white));
}

TEST(MainStatusLine, TextFromAnotherThreadArrivesThroughTheEventLoop) {
    QLineEdit line;
    RegisterMainStatusLine(&line);
    std::thread worker([] { ShowInMainStatusLine(QStringLiteral("from the worker")); });
    worker.join();
    // The worker has finished, yet the line is still empty: the text waits for this thread's event
    // loop.
    EXPECT_TRUE(line.text().isEmpty());
    // The limit turns a text that never arrives into a failure instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.text().isEmpty() && std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents();
    }
    EXPECT_EQ(line.text(), "from the worker");

    SetStatusText(u"USB：send data successfully!");
    ShowStatusTextInMainStatusLine();
    // From the line's own thread the text appears at once, with no events processed.
    EXPECT_EQ(line.text(), QString::fromUtf16(u"USB：send data successfully!"));
    // After this the line must keep its old text. It is a local object, so it may not stay
    // registered beyond this test.
    RegisterMainStatusLine(nullptr);
    ShowInMainStatusLine(QStringLiteral("nowhere"));
    EXPECT_EQ(line.text(), QString::fromUtf16(u"USB：send data successfully!"));
}
}  // namespace
