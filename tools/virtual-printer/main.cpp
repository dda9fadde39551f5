// korvex-virtual-printer: a stand-in receipt printer on loopback, a pty or a device file.

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/virtual-printer/CommandLine.h"
#include "tools/virtual-printer/VirtualPrinter.h"

#ifdef KORVEX_VPRINTER_RENDER
#include <QGuiApplication>

#include "tools/virtual-printer/render/ReceiptRenderer.h"
#endif

namespace {

// Messages go to stderr because stdout carries the answers to control lines.
void Say(const std::string &text) {
    std::fprintf(stderr, "korvex-virtual-printer: %s\n", text.c_str());
}

}  // namespace

int main(int argc, char **argv) {
    vprinter::CommandLine commandLine;
    const std::string error =
        vprinter::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), commandLine);
    if (!error.empty()) {
        Say(error);
        std::fputs(vprinter::UsageText(), stderr);
        // Status 2 stands for a wrong command line, 1 for a printer that could not start.
        return 2;
    }
    if (commandLine.help) {
        std::fputs(vprinter::UsageText(), stdout);
        return 0;
    }
    vprinter::Options &options = commandLine.options;
    // The identity reports the port really used: with print port 9101 and no TCP port given, it
    // says 9101. A port of 0 (any free one) or -1 (off) gives no number to report.
    if (!commandLine.tcpPortGiven && options.printPort > 0) {
        options.initial.network.tcpPort = static_cast<uint16_t>(options.printPort);
    }

    // SIGINT and SIGTERM end the loop through a signal descriptor, so that every stream
    // is flushed and every transport closed before the program ends.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before any thread is started, because threads inherit the mask. In a thread without
    // it, either signal would end the program at once instead of reaching the descriptor.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // program.
    signal(SIGPIPE, SIG_IGN);
    const int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (stopFd < 0) {
        Say("cannot watch for SIGINT and SIGTERM");
        return 1;
    }

    std::unique_ptr<vprinter::PrintSink> sink;
#ifdef KORVEX_VPRINTER_RENDER
    // The receipt pictures need a GUI application but no screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication keeps a reference to this count, so it is declared first and outlives the
    // application. A count of 1 shows Qt the program name and none of the printer's options.
    int qtArgc = 1;
    std::unique_ptr<QGuiApplication> application;
    if (!options.outFolder.empty() && !commandLine.noRender) {
        application = std::make_unique<QGuiApplication>(qtArgc, argv);
        std::string renderError;
        sink = vprinter::MakeReceiptRenderer(options.outFolder, &renderError);
        // Not fatal: the printer runs on with a null sink.
        if (!sink) {
            Say("receipts are not drawn: " + renderError);
        }
    }
#endif

    // Declared after the application, so the printer and the renderer it owns are destroyed while
    // Qt is still there. The options are copied, so the lines below may go on using them.
    vprinter::VirtualPrinter printer(options, std::move(sink));
    const std::string startError = printer.Start();
    if (!startError.empty()) {
        Say(startError);
        return 1;
    }
    const std::string &bind = options.bindAddress;
    // The bound port is shown, which differs from the option when that was 0.
    if (printer.printPort() != vprinter::kPortOff) {
        Say("print port " + bind + ":" + std::to_string(printer.printPort()) + " (TCP)");
    }
    if (printer.statusPort() != vprinter::kPortOff) {
        Say("status port " + bind + ":" + std::to_string(printer.statusPort()) + " (TCP)" +
            (options.initial.silentStatusPort ? ", never answers" : ""));
    }
    if (printer.discoveryPort() != vprinter::kPortOff) {
        Say("discovery port " + bind + ":" + std::to_string(printer.discoveryPort()) + " (UDP)");
    }
    if (!printer.ptyPath().empty()) {
        Say("serial side " + printer.ptyPath());
    }
    if (!printer.devicePath().empty()) {
        Say("device " + printer.devicePath());
    }
    if (!options.outFolder.empty()) {
        Say("output folder " + options.outFolder +
            (commandLine.noRender ? ", capture and logs only" : ""));
    }
    Say("ready");
    // Blocks until a signal arrives, or a control line on stdin says quit. The descriptor is
    // closed only afterwards, as Run watches it.
    printer.Run(stopFd, STDIN_FILENO, STDOUT_FILENO);
    close(stopFd);
    Say("stopped");
    return 0;
}
