// The program's own pictures: compiled in, and the lamps among the program's files.
#include "controls/Resources.h"

#include "link/ProgramFiles.h"
#include "tests/support/BuildFiles.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {
TEST(ProgramPictures, IconAndBannersAreCompiledIn) {
    EXPECT_FALSE(ProgramIcon().isNull());
    const QPixmap main = ProgramBitmap(kBitmapMainBanner);
    const QPixmap window = ProgramBitmap(kBitmapWindowBanner);
    ASSERT_FALSE(main.isNull());
    ASSERT_FALSE(window.isNull());
    // Both banners are wide strips, so the proportions would reveal another picture loaded under
    // their number.
    EXPECT_GT(main.width(), main.height() * 4);
    EXPECT_GT(window.width(), window.height() * 4);
    // An unknown number gives a null pixmap.
    EXPECT_TRUE(ProgramBitmap(211).isNull());
}

// The flags say whether that channel is above 150 near the middle of the lamp.
struct LampCase {
    const char *file;
    bool red;
    bool green;
};
void PrintTo(const LampCase &c, std::ostream *os) {
    *os << c.file;
}

class LampTest : public ::testing::TestWithParam<LampCase> {};

// The build draws them among the program's files, where the program looks for them.
TEST_P(LampTest, LiesAmongTheProgramFilesInItsColour) {
    const QString path =
        QString::fromStdString(ProgramDataPath(std::string("Bmp_Led/") + GetParam().file));
    // Guards against a lamp found in some other folder, which would hide that the build had not
    // made its own.
    EXPECT_TRUE(path.startsWith(QString::fromLatin1(kBuildProgramFolder))) << path.toStdString();
    const QImage lamp(path, "BMP");
    ASSERT_FALSE(lamp.isNull()) << path.toStdString();
    const QColor centre = lamp.pixelColor(lamp.width() / 2 + 2, lamp.height() / 2 + 2);
    // Comparing the two truth values checks both directions: Black.bmp fails if either channel is
    // above 150, Red.bmp if its red is not.
    EXPECT_EQ(centre.red() > 150, GetParam().red);
    EXPECT_EQ(centre.green() > 150, GetParam().green);
}

INSTANTIATE_TEST_SUITE_P(Lamps, LampTest,
                         ::testing::Values(LampCase{"Red.bmp", true, false},
                                           LampCase{"Green.bmp", false, true},
                                           LampCase{"Black.bmp", false, false}),
                         [](const auto &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the ending is cut off: "Red.bmp" becomes "Red".
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });
}  // namespace
