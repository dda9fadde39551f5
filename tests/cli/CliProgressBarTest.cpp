// The progress bar of send: its line for a terminal of some width, in both languages, and
// the bar drawn on a terminal while a slow printer takes a file, but never on a pipe.
#include "cli/ProgressBar.h"
#include "link/StatusText.h"
#include "link/Settings.h"
#include "tests/cli/CliFixture.h"
#include "tests/support/PtySerialPort.h"

namespace {

SendProgress Sending(int64_t sent, int64_t total) {
    SendProgress progress;
    progress.stage = SendProgress::Stage::Sending;
    progress.sent = sent;
    progress.total = total;
    return progress;
}

SendProgress Connecting() {
    SendProgress progress;
    progress.stage = SendProgress::Stage::Connecting;
    progress.attempt = 2;
    progress.attempts = 3;
    progress.timeout = Timeout{2, 500000};
    progress.ip = 0x7F000001;
    progress.port = 9100;
    return progress;
}

TEST(ProgressBarLine, FitsTheTerminalCountingChineseCharactersAsTwoCells) {
    struct Case {
        const char *name;
        SendProgress progress;
        bool chinese;
        int columns;
        std::string line;
    };
    // The expected lines leave the last column free. At 50 columns, 49 cells less 24 for the text,
    // 5 for the percentage with its space and 3 for the brackets and a space leave a bar of 17, of
    // which 40% is 6.8, drawn as 6. At 80 columns the bar stays at 40 cells. At 7 columns one cell
    // is left after the percentage, too little for a Chinese character, so none is drawn. A total
    // of 0 gives neither bar nor percentage.
    const Case cases[] = {
        {"start", Sending(0, 20000), false, 80,
         "[----------------------------------------]   0% Sent 0 of 20000 bytes"},
        {"part way", Sending(8000, 20000), false, 80,
         "[################------------------------]  40% Sent 8000 of 20000 bytes"},
        {"all", Sending(20000, 20000), false, 80,
         "[########################################] 100% Sent 20000 of 20000 bytes"},
        {"bar shortened", Sending(8000, 20000), false, 50,
         "[######-----------]  40% Sent 8000 of 20000 bytes"},
        {"no room for a bar", Sending(8000, 20000), false, 40, " 40% Sent 8000 of 20000 bytes"},
        {"text cut", Sending(8000, 20000), false, 20, " 40% Sent 8000 of 2"},
        {"chinese", Sending(8000, 20000), true, 50,
         "[######-----------]  40% 已发送 8000 / 20000 字节"},
        {"wide character cut whole", Sending(8000, 20000), true, 7, " 40% "},
        {"connecting", Connecting(), false, 80,
         "Connecting to 127.0.0.1:9100, attempt 2 of 3 (time-out 2.5 s)"},
        {"connecting cut", Connecting(), false, 30, "Connecting to 127.0.0.1:9100,"},
        {"connecting in chinese", Connecting(), true, 80,
         "正在连接 127.0.0.1:9100,第 2 次,共 3 次(超时 2.5 秒)"},
        {"empty block", Sending(0, 0), false, 80, "Sent 0 of 0 bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The language is a global that outlasts the test, so it is put back to English after the
        // loop for the tests that follow in the same process.
        IsChinese = c.chinese;
        EXPECT_EQ(ProgressBarLine(c.progress, c.columns), c.line);
    }
    IsChinese = false;
}

class CliProgressBar : public CliTest {
  protected:
    // The pseudo-terminal's name goes into [Ports] of this test's Printer.ini.
    void SetUp() override { SetSettingsFolder(folder_.path()); }

    // Fills slow.bin with printable characters and returns them for the comparison. As 7 and 95
    // (0x5F) have no common divisor, all 95 characters from 0x20 to 0x7E come up before the
    // pattern repeats, and none is a control character a terminal might act on. The temporary
    // stream closes the file at the end of its statement, before the program opens it.
    std::string WriteFile(size_t size) {
        std::string content(size, ' ');
        for (size_t i = 0; i < size; ++i) {
            content[i] = char(0x20 + i * 7 % 0x5F);
        }
        std::ofstream(folder_.file("slow.bin"), std::ios::binary) << content;
        return content;
    }
};

// The printer takes nothing until the bar has shown, so the send lasts as long as needed.
TEST_F(CliProgressBar, ATerminalShowsTheBarWhileTheSendLastsAndErasesItAtTheEnd) {
    PtySerialPort port(u"COM5");
    port.pauseReading();
    const std::string content = WriteFile(size_t(1) << 20);
    CliSession session({"--settings", folder_.path(), "--port", port.devicePath(), "--flow", "None",
                        "send", folder_.file("slow.bin")},
                       CliSession::Output::Terminal);
    // The text ends in the sequence that clears the rest of the line, so a whole line has been
    // drawn before the printer starts to read.
    ASSERT_TRUE(session.WaitFor(" of 1048576 bytes\x1b[K")) << session.output();
    port.resumeReading();
    const CliResult result = session.Finish();
    EXPECT_EQ(result.exitStatus, 0) << result.out;
    ASSERT_TRUE(port.waitForBytes(content.size()));
    EXPECT_EQ(port.bytes(), content);

    // Every line drawn fits the 60 columns; the last is erased before the status text.
    const size_t erased = result.out.rfind("\r\x1b[K");
    ASSERT_NE(erased, std::string::npos) << result.out;
    const std::string bars = result.out.substr(0, erased);
    size_t from = 0;
    int lines = 0;
    // Takes each line from its carriage return to the next clearing sequence. Every one must begin
    // with the bar's bracket, so an earlier wipe or a connecting line would fail here.
    for (size_t at; (at = bars.find('\r', from)) != std::string::npos; from = at + 1) {
        const size_t end = bars.find("\x1b[K", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = bars.substr(at + 1, end - at - 1);
        EXPECT_EQ(line.rfind('[', 0), 0u) << line;
        // The text is plain ASCII, so bytes equal cells; 59 is the terminal's 60 columns less the
        // one left free.
        EXPECT_LE(line.size(), 59u) << line;
        ++lines;
    }
    EXPECT_GE(lines, 1);
    // The wipe is four bytes long, a carriage return, an escape, [ and K, and the status text must
    // begin right behind it.
    EXPECT_EQ(result.out.substr(erased + 4).rfind(port.devicePath() + " has been sent the data", 0),
              0u)
        << result.out;
    EXPECT_NE(result.out.find("current sended:1048576 bytes"), std::string::npos);
}

TEST_F(CliProgressBar, NoTerminalNoBar) {
    PtySerialPort port(u"COM6");
    // About two seconds' worth, of which the terminal holds part at once.
    port.setReadRate(size_t(64) << 10);
    const std::string content = WriteFile(size_t(128) << 10);
    const CliResult result =
        Cli({"--port", port.devicePath(), "--flow", "None", "send", folder_.file("slow.bin")});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // An empty standard error, and a standard output that begins with the status text, show that
    // no bar went to either of them.
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind(port.devicePath() + " has been sent the data", 0), 0u) << result.out;
    ASSERT_TRUE(port.waitForBytes(content.size()));
    EXPECT_EQ(port.bytes(), content);
}

}  // namespace
