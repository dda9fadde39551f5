// Printer discovery and address assignment over UDP port 9000, as the automatic-IP window
// does them: discover lists the printers that answer FIND, set-ip sends SAVE to one of
// them by its MAC address.
#include "cli/Choices.h"
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "net/core/DiscoveryDatagrams.h"
#include "net/core/DiscoverySearch.h"
#include "net/core/DiscoverySocket.h"
#include "net/core/DiscoveryTexts.h"
#include "net/core/SaveAddressCheck.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace {

constexpr int32_t kDefaultSearchSeconds = 3;
constexpr int32_t kLongestSearchSeconds = 60;

std::u16string SystemError(int error) {
    return Utf16(std::strerror(error));
}

struct Answer {
    DiscoveredPrinter printer;
    // The IPv4 address the answer came from. With the MAC it tells apart two printers that carry
    // the same MAC address.
    uint32_t sender = 0;
};

// What one search gathered, in the order the answers came.
struct SearchResult {
    std::vector<Answer> answers;
    std::optional<std::u16string> failure;  // the search could not go on
};

// A search as the window's Search runs it, on the real network's endpoints: FIND three
// times, every FOUND gathered until the time is up or enough says that the one wanted
// has come. A receive error is reported once as a warning; one that recurs ends the
// search with it.
SearchResult Search(std::chrono::seconds time, const std::function<bool(const Answer &)> &enough,
                    CommandRun &run) {
    SearchResult result;
    const DiscoveryEndpoints endpoints;
    const int socket = OpenDiscoverySocket(endpoints);
    if (socket < 0) {
        // Taken at once, since the calls that build the message may change errno.
        const int error = errno;
        const std::u16string port = Number(endpoints.port);
        result.failure = error == EADDRINUSE
                             ? FillIn(Pick(kDiscoveryPortInUseZh, kDiscoveryPortInUseEn), {port})
                             : FillIn(Pick(kDiscoveryCannotOpenZh, kDiscoveryCannotOpenEn),
                                      {port, SystemError(error)});
        return result;
    }
    // Guards the variables below and result, which the search's callbacks change while this
    // function waits. They are declared before search and captured by reference, so they outlive
    // it.
    std::mutex mutex;
    std::condition_variable changed;
    bool wanted = false;
    std::optional<int> findError;
    std::optional<int> receiveError;
    bool receiveEnded = false;
    SearchEvents events;
    events.found = [&](const DiscoveredPrinter &printer, uint32_t sender) {
        std::lock_guard lock(mutex);
        result.answers.push_back({printer, sender});
        // Once wanted is true it stays so and enough is no longer asked, though later answers are
        // still gathered. enough runs with the mutex held, so it must be brief and must not take
        // that lock.
        wanted = wanted || enough(result.answers.back());
        changed.notify_all();
    };
    events.findNotSent = [&](int error) {
        std::lock_guard lock(mutex);
        findError = error;
        changed.notify_all();
    };
    events.receiveFailed = [&](int error, bool searchEnded) {
        std::lock_guard lock(mutex);
        receiveError = error;
        // Latched: a later error that does not end the search cannot clear it, while receiveError
        // holds the latest code.
        receiveEnded = receiveEnded || searchEnded;
        changed.notify_all();
    };
    DiscoverySearch search(socket, endpoints, std::move(events));
    {
        // Nothing can answer a FIND that never left.
        std::unique_lock lock(mutex);
        // The condition is tested before the first wait as well, so an answer that came before
        // this point is not missed. A receive error that does not end the search leaves the wait
        // running. Time running out is no error; the caller judges what was gathered.
        changed.wait_for(lock, time, [&] { return wanted || receiveEnded || findError; });
    }
    // The lock was released at the end of the block above, so a callback waiting for it cannot
    // hold up Stop. The results are read below without the mutex, which relies on no callback
    // running any more.
    search.Stop();
    // A FIND that could not be sent counts as a failure only when nobody answered; one answer
    // shows that another FIND got out.
    if (findError && result.answers.empty()) {
        result.failure = FillIn(Pick(kFindNotSentZh, kFindNotSentEn), {SystemError(*findError)});
    } else if (receiveError) {
        const std::u16string text = FillIn(
            Pick(kDiscoveryReceiveFailedZh, kDiscoveryReceiveFailedEn), {Number(*receiveError)});
        // If the wanted printer had already answered, the end of receiving no longer matters and
        // is only a warning. For discover, wanted is never true, so there it is always a failure.
        if (receiveEnded && !wanted) {
            result.failure = text + u" " + Pick(kSearchStoppedZh, kSearchStoppedEn);
        } else {
            run.Warn(text);
        }
    }
    return result;
}

std::optional<std::chrono::seconds> ChooseSearchTime(const std::string &typed, CommandRun &run) {
    // Not given means 3 seconds. Typed values run from 1 to 60, so "0" and "61" yield no time, and
    // the callers then stop.
    if (typed.empty()) {
        return std::chrono::seconds(kDefaultSearchSeconds);
    }
    const auto seconds = ChooseNumber(typed, 1, kLongestSearchSeconds, run);
    return seconds ? std::optional(std::chrono::seconds(*seconds)) : std::nullopt;
}

std::u16string OnOff(bool on) {
    return on ? u"on" : u"off";
}

void Discover(std::chrono::seconds time, CommandRun &run) {
    // No answer is ever enough, so the search listens for the whole time: how many printers there
    // are is not known beforehand.
    SearchResult result = Search(
        time, [](const Answer &) { return false; }, run);
    if (result.failure) {
        SetStatusText(*result.failure);
        run.Fail(*result.failure);
        return;
    }
    // One entry per MAC address, in the order of its text, with the data of its first
    // answer, as the window's list holds them; every sender of an answer is counted.
    std::set<std::pair<uint32_t, std::string>> answeredBy;
    std::vector<Answer> listed;
    for (const Answer &answer : result.answers) {
        const std::string mac = MacText(answer.printer.mac);
        // FIND goes out three times, so one printer may answer more than once; the set counts each
        // pair of sender and MAC once.
        answeredBy.insert({answer.sender, mac});
        // Compared by MAC alone, so a second printer with the same MAC adds to answeredBy but not
        // to the list.
        const bool known = std::any_of(listed.begin(), listed.end(), [&mac](const Answer &entry) {
            return MacText(entry.printer.mac) == mac;
        });
        if (!known) {
            listed.push_back(answer);
        }
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Answer &a, const Answer &b) {
        return MacText(a.printer.mac) < MacText(b.printer.mac);
    });

    std::u16string count = FillIn(Pick(kPrintersAnsweredZh, kPrintersAnsweredEn),
                                  {Number(int64_t(answeredBy.size()))});
    // Differs only when a MAC answered from more than one address. Two senders sharing one MAC
    // give 2 answered and 1 listed, and the text then names both numbers.
    if (listed.size() < answeredBy.size()) {
        count +=
            FillIn(Pick(kMacAddressCountZh, kMacAddressCountEn), {Number(int64_t(listed.size()))});
    }
    // An empty network is a result and not a failure: the run ends with success, a count of 0 and
    // an empty JSON array.
    if (answeredBy.empty()) {
        count += u" " + FillIn(Pick(kNoPrinterAnsweredZh, kNoPrinterAnsweredEn),
                               {Number(DiscoveryEndpoints{}.port)});
    }
    SetStatusText(count);

    std::string json = "[";
    if (!listed.empty()) {
        // The columns are 19, 17, 17, 17 and 7 wide, matching the Padded calls below. Each leaves
        // two spaces after the longest value: 17 characters for a MAC, 15 for an address, 5 for a
        // port.
        run.AddLine(
            u"MAC                IP               Mask             Gateway          "
            u"Port   DHCP");
    }
    for (const Answer &answer : listed) {
        const DiscoveredPrinter &printer = answer.printer;
        const std::u16string mac = Utf16(MacText(printer.mac));
        run.AddLine(Padded(mac, 19) + Padded(FormatDottedAddress(printer.Ip()), 17) +
                    Padded(FormatDottedAddress(printer.Mask()), 17) +
                    Padded(FormatDottedAddress(printer.Gateway()), 17) +
                    Padded(Number(printer.Port()), 7) + OnOff(printer.dhcp != 0));
        // json starts as "[", so a size above 1 means an entry is already there and a comma is
        // due.
        json += std::string(json.size() > 1 ? "," : "") + "{\"mac\":" + JsonString(mac) +
                ",\"ip\":" + JsonString(FormatDottedAddress(printer.Ip())) +
                ",\"mask\":" + JsonString(FormatDottedAddress(printer.Mask())) +
                ",\"gateway\":" + JsonString(FormatDottedAddress(printer.Gateway())) +
                ",\"port\":" + std::to_string(printer.Port()) +
                ",\"dhcp\":" + (printer.dhcp != 0 ? "true" : "false") +
                ",\"sender\":" + JsonString(FormatDottedAddress(answer.sender)) + "}";
    }
    // Lines are printed instead of StatusText, so the count has to be added as a line too, or a
    // listing would not show it.
    run.AddLine(count);
    run.SetJsonField("printers", json + "]");
    run.SetJsonField("answered", std::to_string(answeredBy.size()));
}

// "00-1A-2B-3C-4D-5E", with hyphens or colons, in either letter case.
std::optional<std::array<uint8_t, 6>> ChooseMac(const std::string &typed, CommandRun &run) {
    std::array<uint8_t, 6> mac{};
    // Six pairs of digits and five separators make 17 characters. Any other length skips the loop,
    // so no index below can run past the end.
    bool good = typed.size() == 17;
    for (size_t i = 0; good && i < mac.size(); ++i) {
        // Pair i sits at 3i and 3i + 1 with its separator just before it: for i = 5 these are 15,
        // 16 and 14. The first pair has none, so a hyphen stands in to pass the test.
        const char separator = i == 0 ? '-' : typed[3 * i - 1];
        const char high = typed[3 * i];
        const char low = typed[3 * i + 1];
        // Every separator must equal the first one, at index 2, so "00-1A:2B-3C-4D-5E" is refused.
        // The casts are needed because isxdigit is undefined for negative char values, which bytes
        // of non-ASCII text can be.
        good = (separator == '-' || separator == ':') && (i == 0 || separator == typed[2]) &&
               std::isxdigit(static_cast<unsigned char>(high)) &&
               std::isxdigit(static_cast<unsigned char>(low));
        if (good) {
            // Both characters are known to be hexadecimal digits here, so stoi cannot throw; "1A"
            // gives 26.
            mac[i] = static_cast<uint8_t>(std::stoi(std::string{high, low}, nullptr, 16));
        }
    }
    if (!good) {
        run.Refuse(FillIn(Pick(kNotAMacZh, kNotAMacEn), {Utf16(typed)}));
        return std::nullopt;
    }
    return mac;
}

struct SetIpOptions {
    std::string mac;
    std::string ip;
    std::string mask;
    std::string gateway;
    bool dhcp = false;
    std::string timeout;
};

void SetIp(const SetIpOptions &options, CommandRun &run) {
    const auto mac = ChooseMac(options.mac, run);
    // A bad MAC leaves ip empty without looking at the address, so the single test below covers
    // both and only the first fault is reported.
    const auto ip = mac ? ChooseAddress(options.ip, run) : std::nullopt;
    if (!ip) {
        return;
    }
    std::optional<uint32_t> mask, gateway;
    if (!options.mask.empty() && !(mask = ChooseAddress(options.mask, run))) {
        return;
    }
    if (!options.gateway.empty() && !(gateway = ChooseAddress(options.gateway, run))) {
        return;
    }
    // Checked even when both mask and gateway are given and no search follows, so a bad --timeout
    // is refused either way.
    const auto time = ChooseSearchTime(options.timeout, run);
    if (!time) {
        return;
    }
    // As in the window, the fields not typed are those of the printer's answer.
    if (!mask || !gateway) {
        // Ends as soon as the printer with this MAC answers; other printers' answers are gathered
        // but do not stop it.
        const SearchResult result = Search(
            *time, [&mac](const Answer &answer) { return answer.printer.mac == *mac; }, run);
        if (result.failure) {
            SetStatusText(*result.failure);
            run.Fail(*result.failure);
            return;
        }
        const auto found =
            std::find_if(result.answers.begin(), result.answers.end(),
                         [&mac](const Answer &answer) { return answer.printer.mac == *mac; });
        // No answer in time is reported through Fail, not Refuse: the input was acceptable, and
        // the run ends with the link failure status.
        if (found == result.answers.end()) {
            const std::u16string text = FillIn(Pick(kPrinterNotFoundZh, kPrinterNotFoundEn),
                                               {Utf16(MacText(*mac)), Number(time->count())});
            SetStatusText(text);
            run.Fail(text);
            return;
        }
        // A typed value wins over the printer's own. With only --mask given, the mask stays as
        // typed and the gateway comes from the answer.
        mask = mask.value_or(found->printer.Mask());
        gateway = gateway.value_or(found->printer.Gateway());
        // The printer's present port is known only from its answer, so this warning cannot appear
        // when both addresses were typed and the search was skipped.
        if (found->printer.Port() != kSavedPrinterPort) {
            run.Warn(Pick(kSaveSetsPortZh, kSaveSetsPortEn));
        }
    }
    // Both optionals hold a value by now, typed or found. The check comes after the search so that
    // the new IP is also judged against the printer's own mask and gateway.
    const SaveRefusal refusal = CheckSaveAddresses(*ip, *mask, *gateway);
    if (refusal != SaveRefusal::None) {
        run.Refuse(SaveRefusalText(refusal, *ip, *mask, *gateway));
        return;
    }
    const Block datagram = BuildSave(*mac, *ip, *mask, *gateway, options.dhcp);
    const DiscoveryEndpoints endpoints;
    const int socket = OpenSendingSocket(endpoints);
    if (socket < 0) {
        const std::u16string text = Pick(kSocketCreateFailedZh, kSocketCreateFailedEn);
        SetStatusText(text);
        run.Fail(text);
        return;
    }
    const SendOutcome outcome = SendToPrinters(socket, datagram, endpoints);
    ::close(socket);
    // One datagram that got out is enough to go on; only when none did is this a failure, with the
    // last error as its reason.
    if (outcome.sent == 0) {
        const std::u16string text =
            FillIn(Pick(kSaveNotSentZh, kSaveNotSentEn), {SystemError(outcome.lastError)});
        SetStatusText(text);
        run.Fail(text);
        return;
    }
    // SAVE leaves through its own socket and not through Send, so it is counted here, as one block
    // however many times it went out.
    run.Sent(datagram.size());
    // Reports only that SAVE was sent: no reply is awaited, so the printer's acceptance is not
    // known here.
    SetStatusText(
        FillIn(Pick(kSaveSentZh, kSaveSentEn),
               {Utf16(MacText(*mac)), FormatDottedAddress(*ip), FormatDottedAddress(*mask),
                FormatDottedAddress(*gateway), OnOff(options.dhcp)}));
}

}  // namespace

void AddDiscoveryCommands(CLI::App &app, ChosenCommand &chosen) {
    // Shared with the action, because the parser writes the text after this function has returned.
    auto searchTime = std::make_shared<std::string>();
    CLI::App *discover = AddCommand(
        app, "discover",
        "Finds the printers on the networks of this computer as the automatic-IP window's "
        "\"Buscar\" does (FIND on UDP port 9000, out of every interface that can broadcast) "
        "and lists those that answer: MAC, IP, mask, gateway, port and DHCP");
    discover
        ->add_option("--timeout", *searchTime,
                     "How long to wait for answers, 1 to 60 seconds (default 3)")
        ->type_name("SECONDS");
    OnChosen(discover, chosen, [searchTime](CommandRun &run) {
        // Without a time the action ends here, and no search is started.
        if (const auto time = ChooseSearchTime(*searchTime, run)) {
            Discover(*time, run);
        }
    });

    // The options below write into this object while parsing. The action holds the same pointer
    // and hands the finished values to SetIp.
    auto options = std::make_shared<SetIpOptions>();
    CLI::App *setIp = AddCommand(
        app, "set-ip",
        "Gives the printer with this MAC address new addresses as the automatic-IP window's "
        "\"Salvar\" does (SAVE on UDP port 9000; the port becomes 9100). A mask or gateway "
        "not given is the printer's own, from its answer to a search. Addresses a printer "
        "cannot live with are refused, and nothing is sent");
    setIp->add_option("--mac", options->mac, "The printer's MAC address, as discover lists it")
        ->type_name("MAC")
        ->required();
    setIp->add_option("--ip", options->ip, "Its new IP address")->type_name("A.B.C.D")->required();
    setIp->add_option("--mask", options->mask, "Its new subnet mask")->type_name("A.B.C.D");
    setIp->add_option("--gateway", options->gateway, "Its new gateway")->type_name("A.B.C.D");
    setIp->add_flag("--dhcp", options->dhcp,
                    "The printer takes its address by DHCP (\"Use DHCP\"); without it, the "
                    "addresses given");
    setIp
        ->add_option("--timeout", options->timeout,
                     "How long the search for the printer's own mask and gateway may take, 1 "
                     "to 60 seconds (default 3)")
        ->type_name("SECONDS");
    OnChosen(setIp, chosen, [options](CommandRun &run) { SetIp(*options, run); });
}
