// The listings, the help text and the man page made from it.
#include "tests/cli/CliFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class CliLists : public CliTest {};

// An empty file, standing in for a device.
void Touch(const std::string &path) {
    // Opening for output is enough to create the file, but not its folder, so usb has to be made
    // before lp0 and lp1.
    const std::ofstream file(path);
}

bool HasLine(const std::string &text, const std::string &line) {
    // The newline put in front lets the first line match too, and the one after it rules out
    // longer lines: in "a\nbc\n" the line "bc" is found, "b" is not. The last line counts only if
    // it ends with a newline.
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The serial names as the main window's list shows them, present devices first.
TEST_F(CliLists, PortsNameTheDevicesOfTheWindowsListsAndMarkTheLink) {
    Touch(folder_.file("tty3"));
    Touch(folder_.file("tty200"));
    std::filesystem::create_directory(folder_.file("usb"));
    Touch(folder_.file("usb/lp0"));
    Touch(folder_.file("usb/lp1"));
    // COM4 and LPT2 share one path that is never created, so a single search for it covers both.
    // No port is selected, and the net line is the one expected to carry the mark.
    WriteSettings("[Ports]\nCOM3=" + folder_.file("tty3") + "\nCOM200=" + folder_.file("tty200") +
                  "\nCOM4=" + folder_.file("gone") + "\nLPT2=" + folder_.file("gone") +
                  "\nUSB=" + folder_.file("usb/lp1") + "\n[Printer Address]\nIP=10.1.2.3\n");
    // Points the USB search at this test's folder, so the expected lines do not depend on printers
    // plugged into the computer; each run below needs it.
    const std::vector<std::string> usb = {"KORVEX_USB_DEVICE_DIR=" + folder_.file("usb")};
    const CliResult listed = Cli({"ports"}, "", usb);
    EXPECT_EQ(listed.exitStatus, 0);
    // Kept without the leading mark, so the same text serves the unmarked line, the marked line
    // and the JSON entry.
    const std::string com3 = "COM3 — " + folder_.file("tty3");
    const std::string com200 = "COM200 — " + folder_.file("tty200");
    EXPECT_TRUE(HasLine(listed.out, "  " + com3)) << listed.out;
    // find returns npos, the largest size_t, for a text that is not there: the comparison holds
    // when COM4 is left out and fails when COM200 is.
    EXPECT_LT(listed.out.find(com200), listed.out.find("COM4 —")) << "present ones first";
    EXPECT_TRUE(HasLine(listed.out, "  usb — " + folder_.file("usb/lp0")));
    EXPECT_TRUE(HasLine(listed.out, "* net — 10.1.2.3:9100"));
    EXPECT_EQ(listed.out.find(folder_.file("gone")), std::string::npos)
        << "absent devices only with --all";

    const CliResult all = Cli({"--port", "COM3", "ports", "--all"}, "", usb);
    EXPECT_TRUE(HasLine(all.out, "* " + com3)) << all.out;
    EXPECT_TRUE(HasLine(all.out, "  COM4 — " + folder_.file("gone") + "  (absent)"));
    EXPECT_TRUE(HasLine(all.out, "  LPT2 — " + folder_.file("gone") + "  (absent)"));
    // Here both are listed, and COM200 must precede COM4 although 4 is the smaller number, because
    // only COM200 has its device.
    EXPECT_LT(all.out.find(com200), all.out.find("COM4 —"));

    // The USB printer [Ports] pins is the one the link opens.
    const CliResult pinned = Cli({"--port", "usb", "ports"}, "", usb);
    EXPECT_TRUE(HasLine(pinned.out, "* usb — " + folder_.file("usb/lp1"))) << pinned.out;
    EXPECT_TRUE(HasLine(pinned.out, "  usb — " + folder_.file("usb/lp0")));

    const CliResult json = Cli({"--json", "--port", "COM3", "ports"}, "", usb);
    EXPECT_NE(json.out.find("{\"name\":\"COM3\",\"entry\":\"" + com3 + "\",\"device\":\"" +
                            folder_.file("tty3") +
                            "\",\"description\":\"\",\"present\":true,\"selected\":true}"),
              std::string::npos)
        << json.out;
    // A network address has no device file to look for, so present is null, neither true nor
    // false. Choosing COM3 also takes the selection away from net, which had it in the first run.
    EXPECT_NE(json.out.find("{\"name\":\"net\",\"entry\":\"net — 10.1.2.3:9100\",\"device\":"
                            "\"10.1.2.3:9100\",\"description\":\"\",\"present\":null,"
                            "\"selected\":false}"),
              std::string::npos);
}

TEST_F(CliLists, CodePagesAreTheAdvancedWindowsList) {
    const CliResult listed = Cli({"code-pages"});
    EXPECT_EQ(listed.exitStatus, 0);
    // Counts line ends, so each of the 70 entries must have its own; the next check leaves no room
    // for a heading above them.
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 70);
    EXPECT_EQ(listed.out.rfind("0    PC437(Europe)\n", 0), 0u);
    EXPECT_TRUE(HasLine(listed.out, "255  (Thai)"));
    EXPECT_EQ(listed.out.find("End!!"), std::string::npos);
}

// The commands of the help text, as its Subcommands section lists them.
std::vector<std::string> Commands(const std::string &help) {
    std::vector<std::string> commands;
    // If the heading is missing, find gives npos and substr throws std::out_of_range, which fails
    // the test.
    std::istringstream lines(help.substr(help.find("Subcommands:")));
    std::string line;
    // Drops the heading itself; the loop then runs until the first line that is not indented by
    // two spaces, such as an empty one.
    std::getline(lines, line);
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
        // For "  cut  ..." the next space is at 5, so 5 - 2 = 3 characters are taken. A line
        // indented more deeply has a space at 2 and would add an empty name, which the comparison
        // with the expected list would show.
        commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    return commands;
}

TEST_F(CliLists, HelpAndTheManPageTellTheCommandsAndTheExitStatuses) {
    const CliResult help = Cli({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("EXIT STATUS\n  0  every block of the command went out"),
              std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("\n  1  an input was refused before anything was sent"),
              std::string::npos);
    EXPECT_NE(help.out.find("\n  2  the link or the network failed"), std::string::npos);
    const std::vector<std::string> commands = Commands(help.out);
    // Compared as vectors, so the order counts as well: a new or moved command has to be entered
    // here at the same place.
    EXPECT_EQ(commands, (std::vector<std::string>{
                            "send",      "text",       "hex",        "test-print", "cut",
                            "drawer",    "self-test",  "chart",      "barcodes",   "serial-number",
                            "h-pattern", "mark-test",  "set",        "logo",       "nv-graphic",
                            "raster",    "qr",         "ports",      "code-pages", "discover",
                            "set-ip",    "net-set-ip", "net-set-id", "status",     "monitor"}))
        << help.out;

    std::ifstream in(KORVEX_CLI_MAN_PAGE);
    // If the page cannot be opened this is an empty string, and the searches below fail.
    const std::string page(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(page.find(".TH KORVEX-CLI \"1\""), std::string::npos);
    EXPECT_NE(page.find("EXIT STATUS"), std::string::npos);
    for (const std::string &command : commands) {
        std::string roff;
        for (const char c : command) {
            // The man page writes a hyphen in a command as \-, so set-ip is looked for as set\-ip.
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        // The name must fill a line of its own; otherwise set would already be found inside
        // set\-ip.
        EXPECT_NE(page.find("\n" + roff + "\n"), std::string::npos) << command;
    }
}

}  // namespace
