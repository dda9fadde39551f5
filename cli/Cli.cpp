/*
 * Runs one korvex-cli command from argument list to exit status. RunCli first declares the options
 * and subcommands, which hold references to its local variables, and parsing fills these in. Only
 * then does it set the language, set up the link and call the chosen command's action. One
 * CommandRun passes through link set-up and action, collecting refusals and results, and Report
 * and the exit status are taken from it at the end.
 */
#include "cli/Cli.h"

#include "cli/Commands.h"
#include "cli/LinkChoice.h"
#include "cli/Output.h"
#include "link/Link.h"
#include "link/StatusText.h"

#include <cstdio>
#include <iostream>

namespace {

constexpr char kDescription[] =
    "korvex-cli sends what the KORVEX windows send, from a shell: the same link, the same "
    "Printer.ini and [Ports], the same command blocks and the same texts. Each run sends one "
    "command and prints the program's status text (StatusText) on standard output.";

// The numbers under EXIT STATUS are a promise to scripts and must agree with the values of
// ExitStatus, which RunCli returns.
constexpr char kFooter[] =
    "The link is the one saved in Printer.ini (section \"Printer Set\", \"Port Name\" and "
    "\"Printer Address\"), as the program uses it at start-up; the options above replace "
    "parts of it for this run only and are not saved. A serial port opens with the flow "
    "control of --flow (RTS, as the main window opens, unless given).\n"
    "\n"
    "EXIT STATUS\n"
    "  0  every block of the command went out (discover: the search ran, whoever answered)\n"
    "  1  an input was refused before anything was sent (the message is on standard error)\n"
    "  2  the link or the network failed: the port could not be opened, a block could not be\n"
    "     sent, the printer's port 4000 did not answer, the discovery port could not be used\n"
    "     (the failure text is on standard output); nothing after it was sent\n"
    "\n"
    "With --json the outcome is one JSON object on standard output: command, exit, status,\n"
    "refusal, linkFailure, blocksSent, bytesSent, warnings, and the command's own fields.\n"
    "monitor writes one JSON object a line for each change first.";

// The options keep references to link, language and json, so these must live until parsing is
// over. The shared group puts them under one heading in the help.
void AddProgramOptions(CLI::App &app, LinkOptions &link, std::string &language, bool &json) {
    const std::string group = "Link and output";
    app.add_option("--port", link.port,
                   "COM1 to COM255, LPT1 to LPT3, usb, net, a serial device path such as "
                   "/dev/ttyUSB0, or com:PATH / lpt:PATH")
        ->type_name("PORT")
        ->group(group);
    app.add_option("--baud", link.baud,
                   "Serial speed: 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 or 128000")
        ->type_name("RATE")
        ->group(group);
    app.add_option("--flow", link.flow, "Serial flow control: None, Xon/Xoff, RTS or RTS/XonXoff")
        ->type_name("FLOW")
        ->group(group);
    app.add_option("--data-bits", link.dataBits, "Serial data bits, 4 to 8 (default 8)")
        ->type_name("BITS")
        ->group(group);
    app.add_option("--parity", link.parity, "Serial parity: None, ODD, EVEN, MARK or SPACE")
        ->type_name("PARITY")
        ->group(group);
    app.add_option("--stop-bits", link.stopBits, "Serial stop bits: 1, 1.5 or 2")
        ->type_name("BITS")
        ->group(group);
    app.add_option("--ip", link.ip,
                   "The printer's address (TCP port 9100); without --port it chooses the "
                   "network link")
        ->type_name("A.B.C.D")
        ->group(group);
    app.add_option("--timeout", link.timeout,
                   "Network connection time-out in seconds, 1 to 30 (default 1)")
        ->type_name("SECONDS")
        ->group(group);
    app.add_option("--settings", link.settingsFolder,
                   "The folder whose Printer.ini is used instead of the program's")
        ->type_name("FOLDER")
        ->group(group);
    // The parser itself checks this value, so a wrong language ends as a parse error before any
    // CommandRun exists.
    app.add_option("--lang", language, "Language of the messages: en (default) or zh")
        ->check(CLI::IsMember({"en", "zh"}))
        ->type_name("LANG")
        ->group(group);
    app.add_flag("--json", json, "Reports the outcome as one JSON object")->group(group);
}

}  // namespace

int RunCli(int argc, char **argv) {
    CLI::App app{kDescription, "korvex-cli"};
    app.footer(kFooter);
    app.set_help_all_flag("--help-all", "Shows every command with its options, and exits");
    app.set_version_flag("--version", "korvex-cli 1.0");
    // Exactly one command is needed; none, or two in one call, is a parse error.
    app.require_subcommand(1);
    // Lets the program options stand after the command's name as well, as in "set ... --json".
    // Subcommands inherit this when they are created, so it must come before the Add calls.
    app.fallthrough();
    app.get_formatter()->column_width(34);

    LinkOptions link;
    std::string language = "en";
    bool json = false;
    AddProgramOptions(app, link, language, json);

    // The Add functions get this by reference, and the command picked on the command line leaves
    // its name and action here for use after parsing.
    ChosenCommand chosen;
    AddSendCommands(app, chosen);
    AddTestCommands(app, chosen);
    CLI::App *set =
        AddCommand(app, "set", "The printer's settings, as the configuration windows send them");
    // The requirement on app counts only its direct subcommands, so without this a bare "set"
    // would parse with nothing chosen.
    set->require_subcommand(1);
    AddSettingCommands(*set, chosen);
    AddDipCommands(*set, chosen);
    AddNetworkCommands(*set, chosen);
    AddPictureCommands(app, chosen);
    AddQrCommand(app, chosen);
    AddListCommands(app, chosen);
    AddDiscoveryCommands(app, chosen);
    AddPanelCommands(app, chosen);
    AddStatusCommands(app, chosen);

    try {
        // A mistake found here leaves through the catch below with the parser's own text, so even
        // with --json no JSON object is written for it.
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        // Help and version end with 0; any other mistake on the command line is a refusal.
        return app.exit(error) == 0 ? 0 : static_cast<int>(ExitStatus::Refused);
    }

    // Set before SetUpLink, the first step that can refuse and so needs a language for its
    // message.
    IsChinese = language == "zh";
    CommandRun run;
    run.SetJson(json);
    SetUpLink(link, run);
    // A link option that was refused skips the command, but the run still goes on to the report
    // and its exit status.
    if (!run.Refused()) {
        // Called without a check: the two require_subcommand calls are what ensure that a command
        // was chosen.
        chosen.action(run);
    }
    CloseAllPorts();
    // Pushes out what the command printed before Report writes, so that the order holds when
    // standard output and standard error go to the same place.
    std::fflush(stdout);
    Report(run, chosen.name, json, stdout, stderr);
    return static_cast<int>(run.Status());
}
