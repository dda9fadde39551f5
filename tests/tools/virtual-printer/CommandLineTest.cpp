// Options of korvex-virtual-printer and the control lines of its standard input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/virtual-printer/CommandLine.h"
#include "tools/virtual-printer/Control.h"

namespace vprinter {
namespace {

// Two text front ends are checked here. ParseCommandLine fills a CommandLine from a list of
// arguments and returns an empty string on success or the message to show. ApplyControl takes a
// PrinterState and one line, changes the state in place, and returns a reply along with
// stateChanged and quit flags. Both reach the same kinds of setting, such as the status bytes and
// the status delay, so their limits are tested in both forms. A refused control line has to leave
// the state as it was.
TEST(CommandLineTest, DefaultsListenOnLoopbackWithThePrinterPorts) {
    CommandLine line;
    ASSERT_EQ(ParseCommandLine({}, line), "");
    EXPECT_EQ(line.options.bindAddress, "127.0.0.1");
    EXPECT_EQ(line.options.printPort, 9100);
    EXPECT_EQ(line.options.statusPort, 4000);
    EXPECT_EQ(line.options.discoveryPort, 9000);
    EXPECT_EQ(line.options.initial.network.ip, (std::array<uint8_t, 4>{127, 0, 0, 1}));
    // A locally administered, unicast MAC.
    EXPECT_EQ(line.options.initial.network.mac[0] & 0x03, 0x02);
}

TEST(CommandLineTest, IdentityAndConditionsComeFromOptions) {
    CommandLine line;
    ASSERT_EQ(ParseCommandLine(
                  {"--bind", "127.20.9.1", "--print-port", "0", "--status-port", "off", "--mac",
                   "02-00-00-00-20-09", "--mask", "255.255.0.0", "--dhcp", "--paper-out",
                   "--silent-status", "--pty", "--out", "o", "--apply-address"},
                  line),
              "");
    const Options &o = line.options;
    EXPECT_EQ(o.bindAddress, "127.20.9.1");
    // No option names the printer's own IP here, so the address given to --bind becomes its
    // identity too.
    EXPECT_EQ(o.initial.network.ip, (std::array<uint8_t, 4>{127, 20, 9, 1}));
    // Port 0 is passed on as a number of its own, while the word off is turned into kPortOff.
    EXPECT_EQ(o.printPort, 0);
    EXPECT_EQ(o.statusPort, kPortOff);
    // Dashes between the bytes are taken as well as the colons that the error message shows.
    EXPECT_EQ(o.initial.network.mac, (std::array<uint8_t, 6>{0x02, 0, 0, 0, 0x20, 0x09}));
    EXPECT_EQ(o.initial.network.mask, (std::array<uint8_t, 4>{255, 255, 0, 0}));
    EXPECT_TRUE(o.initial.network.dhcp);
    EXPECT_TRUE(o.initial.status.paperOut);
    EXPECT_TRUE(o.initial.silentStatusPort);
    EXPECT_TRUE(o.pty);
    EXPECT_EQ(o.outFolder, "o");
    EXPECT_TRUE(o.applyAddress);
}

struct BadCase {
    std::vector<std::string> args;
    std::string error;
};

class BadCommandLineTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLineTest, IsRefusedWithItsReason) {
    CommandLine line;
    EXPECT_EQ(ParseCommandLine(GetParam().args, line), GetParam().error);
}

// Each message is compared whole, so a change of wording has to be made here too. 65536 is one
// past the highest port and the MAC is one byte short. An option that ends the line, like --out,
// gets a message covering both a missing value and an unknown name; --colour is followed by a
// value, so it can be named as unknown.
INSTANTIATE_TEST_SUITE_P(
    Options, BadCommandLineTest,
    ::testing::Values(
        BadCase{{"--bind", "localhost"}, "--bind takes an IPv4 address, not localhost"},
        BadCase{{"--print-port", "65536"}, "--print-port takes 0 to 65535 or off, not 65536"},
        BadCase{{"--mac", "02:00:00:00:00"},
                "--mac takes six hexadecimal bytes such as 02:4B:56:00:00:01, not 02:00:00:00:00"},
        BadCase{{"--out"}, "missing value or unknown option --out"},
        BadCase{{"--colour", "red"}, "unknown option --colour"},
        BadCase{{"stray"}, "unknown argument stray"},
        BadCase{{"--status-delay", "soon"}, "--status-delay takes 0 to 60000 milliseconds"},
        BadCase{{"--status-bytes", "00 0G"}, "--status-bytes: 0G is not a hexadecimal byte"}));

TEST(CommandLineTest, StatusRepliesComeFromOptions) {
    CommandLine line;
    ASSERT_EQ(ParseCommandLine({"--status-bytes", "00 00 00 80", "--status-delay", "250"}, line),
              "");
    EXPECT_EQ(line.options.initial.statusBytesOverride, (std::vector<uint8_t>{0, 0, 0, 0x80}));
    EXPECT_EQ(line.options.initial.statusDelayMilliseconds, 250);
}

TEST(ControlTest, SetChangesAConditionAndStatusShowsIt) {
    PrinterState state;
    // The line feed at the end is part of the input on purpose: the line is understood with it
    // here and without it below.
    const ControlOutcome set = ApplyControl(state, "set offline on\n");
    EXPECT_EQ(set.reply, "ok offline on");
    EXPECT_TRUE(set.stateChanged);
    EXPECT_TRUE(state.status.offline);
    // Offline adds 08 to the first byte: the last case of StatusBytesReplaceTheConditionsUntilOff
    // has 14 there without it, and 14 + 08 = 1C.
    EXPECT_EQ(ApplyControl(state, "status").reply, "status 1C 00 00 00");
    EXPECT_TRUE(ApplyControl(state, "quit").quit);
}

TEST(ControlTest, BadLinesChangeNothing) {
    PrinterState state;
    for (const char *line :
         {"set offline maybe", "set hunger on", "print", "set offline", "status-bytes",
          "status-bytes 0G", "status-bytes 6 0", "status-bytes 060", "status-bytes -1",
          "status-bytes 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
          "status-delay", "status-delay -1", "status-delay 60001", "status-delay 1s",
          "status-delay 1 2"}) {
        const ControlOutcome outcome = ApplyControl(state, line);
        // rfind with position 0 looks at the start of the reply only, so this asks whether it
        // begins with "error: ".
        EXPECT_EQ(outcome.reply.rfind("error: ", 0), 0u) << line;
        EXPECT_FALSE(outcome.stateChanged) << line;
    }
    // One state went through all the lines above, so a value that any of them let slip in and that
    // stayed would show here.
    EXPECT_FALSE(state.status.offline);
    EXPECT_TRUE(state.statusBytesOverride.empty());
    EXPECT_EQ(state.statusDelayMilliseconds, 0);
}

// The replies a real printer may send that no set of conditions makes.
TEST(ControlTest, StatusBytesReplaceTheConditionsUntilOff) {
    PrinterState state;
    state.status.paperOut = true;
    struct Case {
        const char *line;
        const char *reply;
        const char *status;
    };
    // The cases run in order on one state, each replacing the bytes before it. Four zeros are a
    // real override and not the same as off, and one or six bytes are as good as four. After off,
    // the paper-out condition set above shows again as 14 00 0C 00.
    for (const Case &c :
         {Case{"status-bytes 00 60 00 00", "ok status-bytes 00 60 00 00", "status 00 60 00 00"},
          Case{"status-bytes 00 00 00 00", "ok status-bytes 00 00 00 00", "status 00 00 00 00"},
          Case{"status-bytes 08", "ok status-bytes 08", "status 08"},
          Case{"status-bytes ff 00 00 80 11 22", "ok status-bytes FF 00 00 80 11 22",
               "status FF 00 00 80 11 22"},
          Case{"status-bytes off", "ok status-bytes off", "status 14 00 0C 00"}}) {
        const ControlOutcome outcome = ApplyControl(state, c.line);
        EXPECT_EQ(outcome.reply, c.reply);
        EXPECT_TRUE(outcome.stateChanged) << c.line;
        EXPECT_EQ(ApplyControl(state, "status").reply, c.status);
    }
}

TEST(ControlTest, StatusDelaySetsHowLateTheStatusPortAnswers) {
    PrinterState state;
    // 60000 is the highest delay taken; BadLinesChangeNothing has 60001 refused.
    EXPECT_EQ(ApplyControl(state, "status-delay 60000").reply, "ok status-delay 60000");
    EXPECT_EQ(state.statusDelayMilliseconds, 60000);
    EXPECT_EQ(ApplyControl(state, "status-delay 0").reply, "ok status-delay 0");
    EXPECT_EQ(state.statusDelayMilliseconds, 0);
}

}  // namespace
}  // namespace vprinter
