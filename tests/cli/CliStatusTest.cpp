// status and monitor against the virtual printer's status port 4000 on loopback: the
// monitor's ten conditions from one request, and the monitor's log of changes until the
// program is interrupted.
#include "link/Conversions.h"
#include "net/core/MonitorTexts.h"
#include "tests/cli/CliFixture.h"
#include "tests/config/HexBytes.h"

#include <signal.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

namespace {

struct StatusCase {
    const char *name;
    int host;  // of the printer's address 127.117.9.host
    std::vector<std::string> controlLines;
    std::set<std::string> on;  // the conditions reported on
    const char *word;
};

void PrintTo(const StatusCase &c, std::ostream *os) {
    *os << c.name;
}

// The ten lines of status: each label of the monitor, then on or off.
std::string ConditionLines(const std::set<std::string> &on) {
    std::string lines;
    for (const char16_t *label : kLampLabels) {
        const std::u16string text(label);
        std::string padded = ToUtf8(text + std::u16string(24 - text.size(), u' '));
        lines += padded + (on.count(ToUtf8(text)) ? "on" : "off") + "\n";
    }
    return lines;
}

class CliStatus : public CliTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(CliStatus, OneRequestGivesTheMonitorsTenConditions) {
    const StatusCase &c = GetParam();
    StartPrinter("127.117.9." + std::to_string(c.host), true, c.controlLines);
    const CliResult result = Cli({"status"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, ConditionLines(c.on) + "Status word: " + c.word + "\n");
    // The monitor's cycle asks again when no answer has come 100 ms after a request, so a
    // slow machine may see a second request before the first answer; nothing else is sent.
    const std::vector<uint8_t> asked = (*printer_)->Captured(vprinter::kConfigStream);
    const std::vector<uint8_t> request = Hex("1B 76 00");
    ASSERT_FALSE(asked.empty());
    ASSERT_EQ(asked.size() % request.size(), 0u) << HexOf(asked);
    for (size_t at = 0; at < asked.size(); at += request.size()) {
        EXPECT_TRUE(std::equal(request.begin(), request.end(), asked.begin() + at)) << HexOf(asked);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Printers, CliStatus,
    ::testing::Values(
        StatusCase{"Normal", 1, {}, {"Online"}, "14 00 00 00"},
        StatusCase{"PaperOut", 2, {"set paper-out on"}, {"Sem Papel", "Online"}, "14 00 0C 00"},
        StatusCase{
            "DrawerOpen", 3, {"set drawer-open on"}, {"Gaveta Aberta", "Online"}, "10 00 00 00"},
        // The monitor's own edge cases: an offline bit without the drawer's, errors and
        // paper out together, feed and cover, a one-byte reply.
        StatusCase{"Offline", 4, {"status-bytes 08 00 00 00"}, {"Gaveta Aberta"}, "08 00 00 00"},
        StatusCase{"ErrorsAndPaperOut",
                   5,
                   {"status-bytes 04 60 0C 00"},
                   {"Recuperação Automática", "Erro Fatal", "Sem Papel", "Online"},
                   "04 60 0C 00"},
        StatusCase{"FeedAndCover",
                   6,
                   {"status-bytes 64 00 00 00"},
                   {"Avanço de Papel", "Tampa Aberta", "Online"},
                   "64 00 00 00"},
        StatusCase{"ShortReply", 7, {"status-bytes 14"}, {"Online"}, "14 00 00 00"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CliTest, StatusAsJsonListsTheConditions) {
    StartPrinter("127.117.9.20", true, {"set cover-open on"});
    const CliResult result = Cli({"--json", "status"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.out.find("\"status\":\"Tampa Aberta, Online\""), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("{\"lamp\":7,\"label\":\"Tampa Aberta\",\"on\":true}"),
              std::string::npos);
    EXPECT_NE(result.out.find("{\"lamp\":8,\"label\":\"Sem Papel\",\"on\":false}"),
              std::string::npos);
}

TEST_F(CliTest, StatusOfAPrinterThatCannotBeReachedOrDoesNotAnswerExitsTwo) {
    StartPrinter("127.117.9.21");  // no status port
    const CliResult unreachable = Cli({"status"});
    EXPECT_EQ(unreachable.exitStatus, 2);
    EXPECT_EQ(unreachable.out, "No connection to the printer's status port 127.117.9.21:4000\n");

    StartPrinter("127.117.9.22", true, {"status-delay 5000"});
    const CliResult silent = Cli({"--lang", "zh", "status"});
    EXPECT_EQ(silent.exitStatus, 2);
    EXPECT_EQ(silent.out, "127.117.9.22:4000 上的打印机没有回答状态请求\n");
}

const std::regex kLogLine(R"(\d\d:\d\d:\d\d (Online|Sem Papel) (on|off))");

// The output's lines before the last, each a line of the monitor's log: "Sem Papel on".
std::vector<std::string> LoggedChanges(const std::string &output) {
    std::vector<std::string> changes;
    std::istringstream lines(output.substr(0, output.rfind('\n', output.size() - 2) + 1));
    std::string line;
    std::smatch parts;
    while (std::getline(lines, line)) {
        changes.push_back(std::regex_match(line, parts, kLogLine)
                              ? parts[1].str() + " " + parts[2].str()
                              : "not a log line: " + line);
    }
    return changes;
}

TEST_F(CliTest, MonitorWritesEachChangeUntilInterrupted) {
    StartPrinter("127.117.9.30", true);
    CliSession monitor({"--settings", folder_.path(), "--ip", address_, "monitor"});
    ASSERT_TRUE(monitor.WaitFor(" Online on\n")) << monitor.output();
    (*printer_)->Control("set paper-out on");
    ASSERT_TRUE(monitor.WaitFor(" Sem Papel on\n")) << monitor.output();
    (*printer_)->Control("set paper-out off");
    ASSERT_TRUE(monitor.WaitFor(" Sem Papel off\n")) << monitor.output();
    monitor.Signal(SIGINT);
    const CliResult ended = monitor.Finish();
    EXPECT_EQ(ended.exitStatus, 0);
    EXPECT_TRUE(ended.out.ends_with("\nNetwork monitoring has quit!\n")) << ended.out;
    EXPECT_EQ(LoggedChanges(ended.out),
              (std::vector<std::string>{"Online on", "Sem Papel on", "Sem Papel off"}));
}

TEST_F(CliTest, MonitorFollowsAPrinterThatGoesAndComesBackUntilTerminated) {
    StartPrinter("127.117.9.31", true);
    CliSession monitor({"--settings", folder_.path(), "--ip", address_, "--json", "monitor"});
    const std::string online = "\"lamp\":9,\"label\":\"Online\",\"on\":true}\n";
    ASSERT_TRUE(monitor.WaitFor(online)) << monitor.output();
    printer_.reset();
    ASSERT_TRUE(monitor.WaitFor("\"lamp\":9,\"label\":\"Online\",\"on\":false}\n"))
        << monitor.output();
    const size_t gone = monitor.output().size();
    StartPrinter("127.117.9.31", true);
    ASSERT_TRUE(monitor.WaitFor(online, gone)) << monitor.output();
    monitor.Signal(SIGTERM);
    const CliResult ended = monitor.Finish();
    EXPECT_EQ(ended.exitStatus, 0);
    EXPECT_TRUE(
        ended.out.ends_with("{\"command\":\"monitor\",\"exit\":0,\"status\":\"Network "
                            "monitoring has quit!\",\"refusal\":null,\"linkFailure\":"
                            "null,\"blocksSent\":0,\"bytesSent\":0,\"warnings\":[]}\n"))
        << ended.out;
}

}  // namespace
