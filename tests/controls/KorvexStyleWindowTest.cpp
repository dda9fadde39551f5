#include "controls/KorvexStyle.h"

#include <QGroupBox>
#include <QImage>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

namespace {
// The group box as the given style paints it, on a window of its own size.
QImage Painted(QStyle *style, QSize size, const QString &title, bool checkable) {
    QGroupBox box(title);
    box.setStyle(style);
    box.setCheckable(checkable);
    box.resize(size);
    return box.grab().toImage();
}

TEST(KorvexStyle, PaintsGroupBoxesPixelForPixelAsFusion) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    KorvexStyle korvex;
    struct Case {
        QSize size;
        const char *title;
        bool checkable;
    };
    // Short and tall (more than a band, an exact number of bands, and one line more), with
    // and without a title.
    for (const Case &c : {Case{{185, 60}, "Port", false}, Case{{185, 150}, "Serial", false},
                          Case{{230, 331}, "", false}, Case{{120, 128 + 24}, "Band", false},
                          Case{{120, 129 + 24}, "Band", true}}) {
        SCOPED_TRACE(c.title);
        const QImage expected =
            Painted(fusion.get(), c.size, QString::fromLatin1(c.title), c.checkable);
        const QImage painted = Painted(&korvex, c.size, QString::fromLatin1(c.title), c.checkable);
        ASSERT_FALSE(expected.isNull());
        EXPECT_TRUE(painted == expected) << c.size.width() << "x" << c.size.height();
    }
}

TEST(KorvexStyle, MenuBarOverflowButtonShowsFusionsPictures) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    KorvexStyle korvex;
    const QIcon expected = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon shown =
        korvex.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, nullptr);
    for (const int size : {8, 16, 32}) {
        SCOPED_TRACE(size);
        const QImage picture = shown.pixmap(size).toImage();
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(picture == expected.pixmap(size).toImage());
    }
}

}  // namespace
