#include "link/PortNames.h"

#include "link/Settings.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class ResolvePortNameTest : public ::testing::Test {
  protected:
    ResolvePortNameTest() { SetSettingsFolder(folder_.path()); }
    TempFolder folder_;
};

TEST_F(ResolvePortNameTest, PathIsUsedAsItStands) {
    EXPECT_EQ(ResolvePortName(u"/dev/ttyUSB7"), "/dev/ttyUSB7");
}

TEST_F(ResolvePortNameTest, PortsSectionComesBeforeTheTable) {
    ASSERT_TRUE(WriteIniText(u"Ports", u"COM3", u"/dev/ttyUSB0"));
    ASSERT_TRUE(WriteIniText(u"Ports", u"LPT1", u"/dev/usb/lp0"));
    EXPECT_EQ(ResolvePortName(u"COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(ResolvePortName(u"LPT1"), "/dev/usb/lp0");
    EXPECT_EQ(ResolvePortName(u"COM4"), "/dev/ttyS3");
}

TEST_F(ResolvePortNameTest, PortsSectionIsReadAtEveryCall) {
    EXPECT_EQ(ResolvePortName(u"COM200"), "");
    ASSERT_TRUE(WriteIniText(u"Ports", u"COM200", u"/dev/pts/9"));
    EXPECT_EQ(ResolvePortName(u"COM200"), "/dev/pts/9");
}

TEST_F(ResolvePortNameTest, EmptyNameHasNoDevice) {
    EXPECT_EQ(ResolvePortName(u""), "");
}

}  // namespace
