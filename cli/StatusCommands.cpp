// The network status monitor without its window: status asks the printer once, monitor
// runs the monitor's cycle and writes every change of condition as the monitor's log
// does, until it is interrupted.
#include "cli/Choices.h"
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "link/Conversions.h"
#include "link/Link.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "net/core/ConditionLog.h"
#include "net/core/MonitorCycle.h"
#include "net/core/MonitorLinkConnection.h"
#include "net/core/MonitorTexts.h"
#include "net/core/RunFlag.h"
#include "net/core/StatusMonitor.h"
#include "platform/Clock.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::string JsonBool(bool value) {
    return value ? "true" : "false";
}

// Reads the link settings at the time of the call, so it has to be called after
// ChooseMonitorAddress for the failure texts to name the address that was asked.
std::u16string MonitorAddress() {
    const LinkState link = LinkSettings();
    return FormatDottedAddress(link.monitorIp) + u":" + Number(link.monitorPort);
}

// One cycle of the monitor up to its first answer: a reply, or no connection, or a
// connection that gave no reply (five empty reads or a failed send).
class FirstAnswer : public MonitorView {
  public:
    // The flag and the status word belong to AskStatus and are shared with the running cycle. Only
    // references are kept, so both must outlive this view.
    FirstAnswer(RunFlag &flag, const std::atomic<uint32_t> &status)
        : flag_(flag), status_(status) {}

    void Paint(const LampPaint &lamps, PaintReason reason) override {
        // Other paints, such as the one for Stopped, are passed over, so they neither end the
        // cycle nor replace the answer already kept.
        if (reason == PaintReason::Reply || reason == PaintReason::ConnectFailed ||
            reason == PaintReason::Lost) {
            lamps_ = lamps;
            reason_ = reason;
            word_ = status_.load();
            // The cycle runs on this same flag, so clearing it ends the cycle after one answer and
            // lets Run return to AskStatus.
            flag_.Clear();
        }
    }
    void ShowStatus(const std::u16string &) override {}

    const LampPaint &lamps() const { return lamps_; }
    PaintReason reason() const { return reason_; }
    uint32_t word() const { return word_; }

  private:
    RunFlag &flag_;
    const std::atomic<uint32_t> &status_;
    LampPaint lamps_{};
    // Stands for "no answer yet". AskStatus treats every reason other than Reply and ConnectFailed
    // as a missing reply, this one included.
    PaintReason reason_ = PaintReason::Stopped;
    uint32_t word_ = 0;
};

std::u16string StatusWordText(uint32_t word) {
    // Four bytes of two digits, three spaces and the closing zero need 12 characters. The word
    // 0x12000A00 gives "12 00 0A 00", highest byte first.
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02X %02X %02X %02X", unsigned(word >> 24),
                  unsigned(word >> 16 & 0xFF), unsigned(word >> 8 & 0xFF), unsigned(word & 0xFF));
    return Utf16(hex);
}

void AskStatus(CommandRun &run) {
    ChooseMonitorAddress();
    RunFlag flag;
    // The flag has to be set before Run, because the cycle, the connection and the clock all work
    // for as long as it is set.
    flag.Set();
    // The cycle stores the printer's word here and FirstAnswer copies it when the reply is
    // painted.
    std::atomic<uint32_t> status{0};
    FirstAnswer answer(flag, status);
    MonitorLinkConnection connection(flag);
    RunFlagClock clock(flag);
    MonitorCycle(flag, connection, clock, answer, status).Run();

    if (answer.reason() != PaintReason::Reply) {
        const std::u16string text =
            answer.reason() == PaintReason::ConnectFailed
                ? FillIn(Pick(kStatusNoConnectionZh, kStatusNoConnectionEn), {MonitorAddress()})
                : FillIn(Pick(kStatusNoReplyZh, kStatusNoReplyEn), {MonitorAddress()});
        SetStatusText(text);
        run.Fail(text);
        return;
    }
    std::u16string present;
    std::string json = "[";
    for (size_t lamp = 0; lamp < kLampCount; ++lamp) {
        // A lamp for which ConditionOn gives no value is listed as off.
        const bool on = ConditionOn(lamp, answer.lamps()[lamp]).value_or(false);
        const std::u16string label = kLampLabels[lamp];
        run.AddLine(Padded(label, 24) + (on ? u"on" : u"off"));
        if (on) {
            present += (present.empty() ? u"" : u", ") + label;
        }
        // Lamp 0 counts as false, so the comma goes before every object except the first.
        json += std::string(lamp ? "," : "") + "{\"lamp\":" + std::to_string(lamp) +
                ",\"label\":" + JsonString(label) + ",\"on\":" + JsonBool(on) + "}";
    }
    // When no condition is on, the status text becomes empty.
    SetStatusText(present);
    const std::u16string word = StatusWordText(answer.word());
    run.AddFact("statusWord", word, FillIn(Pick(kStatusWordZh, kStatusWordEn), {word}));
    run.SetJsonField("conditions", json + "]");
}

// Writes each change of condition as it comes: the monitor log's line, or one JSON
// object a line.
class ChangeWriter : public MonitorView {
  public:
    explicit ChangeWriter(bool json) : json_(json) {}

    void Paint(const LampPaint &lamps, PaintReason reason) override {
        // The lock covers the log and the writing together, so paints from different threads
        // cannot mix their lines or compare against a half-updated log.
        std::lock_guard lock(mutex_);
        // Taken once per paint, so that changes found together carry the same time.
        const std::time_t now = ClockNow();
        for (const ConditionChange &change : log_.Changed(lamps, reason)) {
            std::string line;
            if (json_) {
                line = "{\"time\":" + JsonString(LogTime(now)) +
                       ",\"lamp\":" + std::to_string(change.lamp) +
                       ",\"label\":" + JsonString(kLampLabels[change.lamp]) +
                       ",\"on\":" + JsonBool(change.on) + "}\n";
            } else {
                line = ToUtf8(ConditionLine(change, now)) + "\n";
            }
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        // Output to a pipe or file is buffered in blocks. Without the flush a reader would see a
        // change only much later.
        std::fflush(stdout);
    }
    void ShowStatus(const std::u16string &) override {}

  private:
    std::mutex mutex_;
    ConditionLog log_;
    bool json_;
};

void Monitor(bool json) {
    // The worker is started with these signals blocked, so that only the wait below takes
    // them.
    sigset_t endings;
    sigemptyset(&endings);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&endings, signal);
    }
    sigset_t before;
    // A new thread inherits the mask, so this must come before Start. sigwait also needs the
    // signals blocked, since otherwise their default action would end the process. The old mask is
    // kept for the end.
    pthread_sigmask(SIG_BLOCK, &endings, &before);
    ChooseMonitorAddress();
    ChangeWriter writer(json);
    {
        // The inner block destroys the monitor before the signals are let through again. The
        // writer is declared outside it because the worker paints through it until Join returns.
        StatusMonitor monitor(writer);
        monitor.Start();
        int taken = 0;
        sigwait(&endings, &taken);
        // Stop comes first, as Join waits for a worker that would otherwise keep running.
        monitor.Stop();
        monitor.Join();
    }
    // A signal that arrives while the worker is ending stays pending until this line.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

void AddStatusCommands(CLI::App &app, ChosenCommand &chosen) {
    OnChosen(AddCommand(app, "status",
                        "Asks the printer for its status once on its port 4000 (1B 76 00), as "
                        "the network monitor does, and lists the monitor's ten conditions with "
                        "on or off"),
             chosen, AskStatus);

    CLI::App *monitor = AddCommand(
        app, "monitor",
        "Runs the network monitor's cycle on the printer's port 4000 (about five requests a "
        "second, connecting again when the printer is lost) and writes one line for every "
        "change of condition, as the monitor's log does (\"14:02:11 Sem Papel on\"), until it "
        "is interrupted (Ctrl+C, SIGTERM or SIGHUP); then it ends with 0");
    OnChosen(monitor, chosen, [](CommandRun &run) { Monitor(run.Json()); });
}
