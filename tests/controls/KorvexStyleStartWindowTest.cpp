// What the main window shows first, under the program's style, in a process that has
// painted nothing before (CTest runs every case on its own).
#include "controls/KorvexStyle.h"

#include "tests/support/ThreadCount.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {
TEST(KorvexStyleStart, MenuBarAndGroupBoxReadNoPictureThroughThePlugins) {
    QApplication::setStyle(new KorvexStyle);
    QWidget window;
    auto *bar = new QMenuBar(&window);
    bar->addMenu(QStringLiteral("File"));
    auto *box = new QGroupBox(QStringLiteral("Serial"), &window);
    box->setGeometry(0, 30, 185, 60);
    window.resize(200, 100);
    window.grab();
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("/imageformats/"));
}

TEST(KorvexStyleStart, TallGroupBoxPaintsWithoutThePaintThreads) {
    QApplication::setStyle(new KorvexStyle);
    QGroupBox box(QStringLiteral("Serial"));
    box.resize(185, 400);
    box.grab();
    EXPECT_EQ(ThreadCount("Thread (pooled)"), 0U);
}
}  // namespace
