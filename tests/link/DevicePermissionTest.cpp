// A device the user may not open: an unprivileged user (the test drops to nobody, so it
// needs root) is told the device's group and what to do.
#include "link/Conversions.h"
#include "link/Link.h"
#include "link/StatusText.h"
#include "tests/support/FreshLink.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>

namespace {

struct PermissionCase {
    const char *name;
    PortKind kind;
    // Looked up by name on the machine that runs the test; a case whose group doesn't exist there
    // is skipped.
    const char *group;  // the device's group
    mode_t mode;
    std::string expected;  // after the program's text; {path} stands for the device
};
void PrintTo(const PermissionCase &c, std::ostream *out) {
    *out << c.name;
}

// Copies the number out, because getgrnam returns a pointer to storage that a later lookup may
// overwrite. An unknown group gives nullopt.
std::optional<gid_t> GroupId(const char *name) {
    const group *found = getgrnam(name);
    return found != nullptr ? std::optional<gid_t>(found->gr_gid) : std::nullopt;
}

// Opens the link as nobody in a child process and hands back StatusText.
std::string StatusTextAsNobody() {
    const passwd *nobody = getpwnam("nobody");
    if (nobody == nullptr) {
        return "no user nobody";
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return "no pipe";
    }
    // Giving up root cannot be undone, so it happens in a child. The parent stays root for the
    // remaining cases and for removing the test folder.
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string text;
        // The order matters: after setuid the process may no longer change its groups. Root's
        // supplementary groups are dropped first, otherwise they could still open the device and
        // hide the refusal.
        if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
            setuid(nobody->pw_uid) != 0) {
            text = "could not become nobody";
        } else {
            OpenPrinterPort();
            text = ToUtf8(StatusText());
        }
        const ssize_t written = write(pipeEnds[1], text.data(), text.size());
        // _exit ends the child without running destructors or exit handlers, so it neither removes
        // the folder the parent still uses nor prints buffered test output a second time.
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    // The parent must close its copy of the writing end, or the read loop below would never see
    // the end of the data.
    close(pipeEnds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    // Collects the child once the pipe is drained. A failure in the child needs no separate check,
    // as its message comes back as the text and doesn't match the expected one.
    waitpid(child, &status, 0);
    return text;
}

class DevicePermissionTest : public ::testing::TestWithParam<PermissionCase> {
  protected:
    FreshLink link_;
};

TEST_P(DevicePermissionTest, DeniedOpeningNamesTheGroupAndTheRemedy) {
    // Both the chown below and the change of user in the child are reserved for root.
    if (geteuid() != 0) {
        GTEST_SKIP() << "dropping to nobody needs root";
    }
    const PermissionCase &c = GetParam();
    const std::optional<gid_t> gid = GroupId(c.group);
    if (!gid) {
        GTEST_SKIP() << "no group " << c.group;
    }
    // nobody may reach the device, but not open it.
    ASSERT_EQ(chmod(link_.folder().path().c_str(), 0755), 0);
    const std::string device = link_.folder().file("device");
    std::ofstream(device) << "";
    ASSERT_EQ(chown(device.c_str(), 0, *gid), 0);
    // Set explicitly after creation, because the mode of a new file depends on the umask and the
    // expected text quotes or depends on the exact bits.
    ASSERT_EQ(chmod(device.c_str(), c.mode), 0);
    Link().portKind = c.kind;
    // The path itself serves as the port name, so no mapping in [Ports] is needed. Both names are
    // set and c.kind decides which one is used.
    Link().comName = FromUtf8(device);
    Link().lptName = FromUtf8(device);

    std::string expected = c.expected;
    // The 6 is the length of "{path}". Only the first occurrence is replaced, and a case without
    // one would make replace throw, so each text must contain it exactly once.
    expected.replace(expected.find("{path}"), 6, device);
    // The path appears twice: first as the port name that opens the text, then in parentheses as
    // the device that refused.
    EXPECT_EQ(StatusTextAsNobody(), device + expected);
}

// The group's digit decides the advice. With 0600 the group has no rights, so joining it is
// useless and the text names the owner. With 0660 it may read and write, which a serial port
// needs. With 0620 it may only write, which is enough for a parallel port.
INSTANTIATE_TEST_SUITE_P(
    Devices, DevicePermissionTest,
    ::testing::Values(
        PermissionCase{"SerialPortOfItsOwnerOnly", PortKind::COM, "root", 0600,
                       " is invalid,Please re-select the serial port! ({path}: permission denied — "
                       "only its owner root may open it (group root, mode 0600); ask an "
                       "administrator for access)"},
        PermissionCase{"SerialPortOfTheGroupDialout", PortKind::COM, "dialout", 0660,
                       " is invalid,Please re-select the serial port! ({path}: permission denied — "
                       "add your user to the group dialout and log in again)"},
        PermissionCase{"ParallelPortTheGroupLpMayWrite", PortKind::LPT, "lp", 0620,
                       " is invalid,Please re-select the parallel port! ({path}: permission "
                       "denied — add your user to the group lp and log in again)"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
