// The cause that follows a failed opening's text, in both languages.
#include "link/OpeningFailure.h"

#include "link/StatusText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

namespace {

// Builds a failure as reported by the system. readWrite tells whether the device was to be opened
// for reading too, which decides the group rights needed; the default ownership stands for an
// owner and group that could not be found out.
OpeningFailure SystemFailure(int error, bool readWrite = true, DeviceOwnership ownership = {}) {
    OpeningFailure failure;
    failure.cause = OpeningCause::System;
    failure.path = "/dev/ttyS0";
    failure.error = error;
    failure.readWrite = readWrite;
    failure.ownership = std::move(ownership);
    return failure;
}

DeviceOwnership Owned(const char *owner, const char *group, unsigned mode) {
    // The leading true marks the ownership as known. SystemFailure's default leaves it unset, and
    // the text then gives no advice about groups.
    return DeviceOwnership{true, owner, group, mode};
}

// Builds the causes that don't come from an errno value. For the two USB pin causes path holds the
// pin as written in the settings, and dataBits matters only for Framing.
OpeningFailure Other(OpeningCause cause, const char *path, int dataBits = 8) {
    OpeningFailure failure;
    failure.cause = cause;
    failure.path = path;
    failure.dataBits = dataBits;
    return failure;
}

struct CauseCase {
    const char *name;
    OpeningFailure failure;
    bool chinese;
    std::u16string text;
};
void PrintTo(const CauseCase &c, std::ostream *out) {
    *out << c.name;
}

class OpeningFailureTextTest : public ::testing::TestWithParam<CauseCase> {
  protected:
    // The language is a global, so it is set back after each case, even a failed one; otherwise a
    // Chinese case would change the texts of later tests.
    void TearDown() override { IsChinese = false; }
};

TEST_P(OpeningFailureTextTest, SaysTheCauseWithThePathAndTheRemedy) {
    // Has to be set before the call, because the text is put together in the language that applies
    // at that moment.
    IsChinese = GetParam().chinese;
    EXPECT_EQ(OpeningFailureText(GetParam().failure), GetParam().text);
}

// The group's octal digit decides the advice. In 0660 it is 6, read and write, so joining the
// group helps. In 0620 it is 2, write only, which is enough when readWrite is false but not when
// it is true. EPERM is worded like EACCES and ENXIO like ENOENT. Without a cause the text is
// empty, so it can be appended to any message unconditionally. The others start with a space for
// the same reason.
INSTANTIATE_TEST_SUITE_P(
    Causes, OpeningFailureTextTest,
    ::testing::Values(
        CauseCase{"NoCauseAddsNothing", OpeningFailure{}, false, u""},
        CauseCase{"GroupMayOpenItSoJoinTheGroup",
                  SystemFailure(EACCES, true, Owned("root", "dialout", 0660)), false,
                  u" (/dev/ttyS0: permission denied — add your user to the group dialout and log "
                  u"in again)"},
        CauseCase{"GroupMayOpenItInChinese",
                  SystemFailure(EACCES, true, Owned("root", "dialout", 0660)), true,
                  u" (/dev/ttyS0: 权限不足 — 请把您的用户加入 dialout 组后重新登录)"},
        CauseCase{"WritingOnlyNeedsTheGroupsWriteBit",
                  SystemFailure(EACCES, false, Owned("root", "lp", 0620)), false,
                  u" (/dev/ttyS0: permission denied — add your user to the group lp and log in "
                  u"again)"},
        CauseCase{"GroupThatCannotReadDoesNotHelp",
                  SystemFailure(EPERM, true, Owned("root", "lp", 0620)), false,
                  u" (/dev/ttyS0: permission denied — only its owner root may open it (group lp, "
                  u"mode 0620); ask an administrator for access)"},
        CauseCase{"OwnerOnly", SystemFailure(EACCES, true, Owned("root", "root", 0600)), true,
                  u" (/dev/ttyS0: 权限不足 — 只有所有者 root 可以打开它(组 root, 权限 0600); "
                  u"请管理员开放权限)"},
        CauseCase{"OwnershipUnknown", SystemFailure(EACCES), false,
                  u" (/dev/ttyS0: permission denied)"},
        CauseCase{"NoSuchDevice", SystemFailure(ENOENT), false,
                  u" (/dev/ttyS0: no such device — plug it in and switch it on, or map the port to "
                  u"its device in section [Ports] of Printer.ini)"},
        CauseCase{"NoUartBehindTheNode", SystemFailure(ENXIO), true,
                  u" (/dev/ttyS0: 没有此设备 — 请连接设备并上电, 或在 Printer.ini 的 [Ports] "
                  u"中把端口映射到它的设备)"},
        CauseCase{"Busy", SystemFailure(EBUSY), false,
                  u" (/dev/ttyS0: device busy — another program holds it exclusively; close that "
                  u"program and try again)"},
        CauseCase{"BusyInChinese", SystemFailure(EBUSY), true,
                  u" (/dev/ttyS0: 设备忙 — 另一个程序正独占使用它; 请关闭该程序后重试)"},
        CauseCase{"FourDataBits", Other(OpeningCause::Framing, "/dev/ttyUSB0", 4), false,
                  u" (/dev/ttyUSB0: 4 data bits cannot be set on this system — choose 5 to 8 data "
                  u"bits in the communication settings)"},
        CauseCase{"OtherFraming", Other(OpeningCause::Framing, "/dev/ttyUSB0", 8), false,
                  u" (/dev/ttyUSB0: this framing cannot be set on this system — choose another "
                  u"parity and stop bits in the communication settings)"},
        CauseCase{"PinMatchesNoPrinter", Other(OpeningCause::UsbPinUnmatched, "04b8:0e15"), false,
                  u" (no USB printer present matches USB=04b8:0e15 in section [Ports] of "
                  u"Printer.ini)"},
        CauseCase{"PinUnreadable", Other(OpeningCause::UsbPinUnreadable, "printer 2"), true,
                  u" (Printer.ini 的 [Ports] 中的 USB=printer 2 既不是设备路径也不是 "
                  u"VID:PID[:序列号])"}),
    [](const auto &info) { return std::string(info.param.name); });

// Any other refusal is given in the system's own words.
TEST(OpeningFailureText, OtherErrorsQuoteTheSystem) {
    // This test has no fixture to look after the language, so it sets it itself.
    IsChinese = false;
    // EISDIR has no wording of its own in the two languages, so it reaches the general branch that
    // quotes the system.
    const std::u16string text = OpeningFailureText(SystemFailure(EISDIR));
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the text begins with the prefix without scanning the rest.
    EXPECT_EQ(text.rfind(u" (/dev/ttyS0: the system refused it: ", 0), 0u);
    // The system's words depend on the C library and the locale, so the test only requires that
    // something stands between the prefix and the closing parenthesis.
    EXPECT_GT(text.size(), std::u16string(u" (/dev/ttyS0: the system refused it: )").size());
    EXPECT_EQ(text.back(), u')');
}

// The last cause is kept between calls. If an opening didn't clear it first, a later failure that
// records no cause would show the one left by an earlier port.
TEST(OpeningFailureRecord, EveryOpeningStartsWithoutACause) {
    RecordFramingFailure("/dev/ttyS1", 4);
    EXPECT_EQ(LastOpeningFailure().cause, OpeningCause::Framing);
    ClearOpeningFailure();
    EXPECT_EQ(LastOpeningFailureText(), u"");
}

}  // namespace
