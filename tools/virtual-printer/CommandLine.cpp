/*
 * Turns the program's arguments into a CommandLine: the Options the printer runs with, plus flags
 * for what the user gave. ParseCommandLine walks the list once, trying the options that stand
 * alone before those that take a value, and the small Parse helpers check each value and write the
 * target when it is valid. Parsing stops at the first bad argument and hands back a message; an
 * empty text means success. The two status options are passed to ApplyControl, so they obey the
 * same rules as the control lines on standard input.
 */
#include "tools/virtual-printer/CommandLine.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "tools/virtual-printer/Control.h"

namespace vprinter {

namespace {

// Accepts a decimal number that fills the whole text and lies from low to high, both included.
// from_chars skips no blanks and takes no plus sign, so " 80", "+80" and "80x" all fail, as do an
// empty text and a number too large for int. On failure value keeps what it held.
bool ParseInt(const std::string &text, int low, int high, int &value) {
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

// The word off gives kPortOff, kept apart from 0, which the usage text defines as any free port.
bool ParsePort(const std::string &text, int &port) {
    if (text == "off") {
        port = kPortOff;
        return true;
    }
    return ParseInt(text, 0, 65535, port);
}

bool ParseAddress(const std::string &text, std::array<uint8_t, 4> &address) {
    in_addr parsed{};
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) {
        return false;
    }
    const auto *bytes = reinterpret_cast<const uint8_t *>(&parsed.s_addr);
    std::copy(bytes, bytes + 4, address.begin());
    return true;
}

bool ParseMac(const std::string &text, std::array<uint8_t, 6> &mac) {
    unsigned parts[6];
    char tail = 0;
    // The length of 17 forces two digits in each of the six parts. The skipped separators do not
    // count in sscanf's result, so 6 means that all parts were read and that nothing followed for
    // tail to pick up; a further character would make it 7.
    if (text.size() != 17 ||
        std::sscanf(text.c_str(), "%2x%*[:-]%2x%*[:-]%2x%*[:-]%2x%*[:-]%2x%*[:-]%2x%c", &parts[0],
                    &parts[1], &parts[2], &parts[3], &parts[4], &parts[5], &tail) != 6) {
        return false;
    }
    for (size_t i = 0; i < 6; ++i) {
        mac[i] = static_cast<uint8_t>(parts[i]);
    }
    return true;
}

}  // namespace

const char *UsageText() {
    return "usage: korvex-virtual-printer [options]\n"
           "  --bind ADDR            IPv4 address to listen on (default 127.0.0.1)\n"
           "  --print-port N|off     TCP print port (default 9100; 0 any free port)\n"
           "  --status-port N|off    TCP configuration and status port (default 4000)\n"
           "  --discovery-port N|off UDP discovery port (default 9000)\n"
           "  --pty                  open a pseudo-terminal and print its serial side\n"
           "  --device PATH          read a FIFO (created when missing) or a file\n"
           "  --out DIR              job logs, raw captures, state.json, receipts\n"
           "  --no-render            capture and log only: no receipt pictures\n"
           "  --idle-ms N            quiet time that ends a job (default 2000)\n"
           "  --mac XX:XX:XX:XX:XX:XX --ip A.B.C.D --mask A.B.C.D --gateway A.B.C.D\n"
           "  --tcp-port N --dhcp    the network identity FOUND reports\n"
           "  --apply-address        a SAVE also moves the interface and the listeners to the\n"
           "                         new address (only inside a network namespace of its own)\n"
           "  --code-page N --chinese  code table and Chinese mode at start\n"
           "  --paper-out --near-end --cover-open --drawer-open --offline --feed-button\n"
           "  --recoverable-error --unrecoverable-error --cutter-error\n"
           "                         status conditions at start\n"
           "  --silent-status        the status port accepts connections but never answers\n"
           "  --status-bytes 'HH ..' answer the status request with these 1 to 20 bytes\n"
           "  --status-delay MS      the status port answers MS milliseconds late\n"
           "Standard input takes control lines: set CONDITION on|off, status-bytes HH ...|off,\n"
           "status-delay MS, status, state, quit.\n";
}

std::string ParseCommandLine(const std::vector<std::string> &args, CommandLine &result) {
    Options &o = result.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // again as an option. It must run once at most for each option, hence its single call in
        // the chain below, after the options without a value.
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) {
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after --help, so a bad argument later in the list still returns its
            // message.
            result.help = true;
        } else if (arg == "--pty") {
            o.pty = true;
        } else if (arg == "--no-render") {
            result.noRender = true;
        } else if (arg == "--dhcp") {
            o.initial.network.dhcp = true;
        } else if (arg == "--apply-address") {
            o.applyAddress = true;
        } else if (arg == "--chinese") {
            o.initial.chineseMode = true;
        } else if (arg.rfind("--", 0) == 0 && ConditionFlag(o.initial, arg.substr(2)) != nullptr) {
            *ConditionFlag(o.initial, arg.substr(2)) = true;
        } else if (!value(text)) {
            return arg.rfind("--", 0) == 0 ? "missing value or unknown option " + arg
                                           : "unknown argument " + arg;
        } else if (arg == "--bind") {
            // The address is parsed just to check it; the options keep the text form, and the
            // bytes are thrown away.
            std::array<uint8_t, 4> ignored{};
            if (!ParseAddress(text, ignored)) {
                return "--bind takes an IPv4 address, not " + text;
            }
            o.bindAddress = text;
        } else if (arg == "--print-port" || arg == "--status-port" || arg == "--discovery-port") {
            // A reference to the chosen port lets one branch serve three options and share its
            // message.
            int &port = arg == "--print-port"    ? o.printPort
                        : arg == "--status-port" ? o.statusPort
                                                 : o.discoveryPort;
            if (!ParsePort(text, port)) {
                return arg + " takes 0 to 65535 or off, not " + text;
            }
        } else if (arg == "--device") {
            o.devicePath = text;
        } else if (arg == "--out") {
            o.outFolder = text;
        } else if (arg == "--idle-ms") {
            if (!ParseInt(text, 1, 3600000, o.idleMilliseconds)) {
                return "--idle-ms takes 1 to 3600000, not " + text;
            }
        } else if (arg == "--mac") {
            if (!ParseMac(text, o.initial.network.mac)) {
                return "--mac takes six hexadecimal bytes such as 02:4B:56:00:00:01, not " + text;
            }
        } else if (arg == "--ip" || arg == "--mask" || arg == "--gateway") {
            auto &address = arg == "--ip"     ? o.initial.network.ip
                            : arg == "--mask" ? o.initial.network.mask
                                              : o.initial.network.gateway;
            if (!ParseAddress(text, address)) {
                return arg + " takes an IPv4 address, not " + text;
            }
            // Once --ip has been seen the flag stays set, even when --mask or --gateway follows.
            result.ipGiven = result.ipGiven || arg == "--ip";
        } else if (arg == "--tcp-port") {
            // The identity holds the port in 16 bits, so it is read into an int first and narrowed
            // once the range check has passed.
            int port = 0;
            if (!ParseInt(text, 1, 65535, port)) {
                return "--tcp-port takes 1 to 65535, not " + text;
            }
            o.initial.network.tcpPort = static_cast<uint16_t>(port);
            result.tcpPortGiven = true;
        } else if (arg == "--code-page") {
            if (!ParseInt(text, 0, 255, o.initial.codePage)) {
                return "--code-page takes 0 to 255, not " + text;
            }
        } else if (arg == "--status-bytes" || arg == "--status-delay") {
            // The same as the control lines: "--status-bytes '00 60 00 00'".
            const ControlOutcome outcome = ApplyControl(o.initial, arg.substr(2) + " " + text);
            // A changed state is the sign of success here. Otherwise the reply is taken to start
            // with "error: ", which is cut off and replaced by the two dashes of the option.
            if (!outcome.stateChanged) {
                return "--" + outcome.reply.substr(std::string_view("error: ").size());
            }
        } else {
            return "unknown option " + arg;
        }
    }
    if (!result.ipGiven) {
        ParseAddress(o.bindAddress, o.initial.network.ip);
    }
    return {};
}

}  // namespace vprinter
