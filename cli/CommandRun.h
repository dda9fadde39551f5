#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "link/CommandBytes.h"
#include "link/SendControl.h"

// How a run of korvex-cli ends: every block went out (0), an input was refused before
// anything was sent (1), or the link failed (2).
enum class ExitStatus : int { Success = 0, Refused = 1, LinkFailed = 2 };

// One command's run: its sends through SendToPrinter, a refusal of its input, and what it
// has to report besides StatusText.
class CommandRun {
  public:
    // One block through SendToPrinter. After a failed send nothing more goes out: the
    // failure is what the run reports, and StatusText at that moment is kept.
    bool Send(const Block &block) { return Send(std::span<const uint8_t>(block)); }
    // With a control, the send reports its progress to it.
    bool Send(std::span<const uint8_t> bytes, SendControl *control = nullptr);
    // Called once, before the first block goes out (the link's own preparations).
    void BeforeFirstSend(std::function<void()> prepare) { prepare_ = std::move(prepare); }
    // Those preparations, for a core step that hands its blocks to SendToPrinter itself;
    // Sent then counts what it sent.
    void PrepareLink();
    void Sent(size_t bytes);
    // The link or network failed with this text, without a Send (a step of a core, a
    // socket of its own); nothing more goes out.
    void Fail(std::u16string text);

    // Refuses the input with a message; nothing is sent after it.
    void Refuse(std::u16string message);
    bool Refused() const { return refusal_.has_value(); }

    // A line printed after StatusText, and a field of the JSON object with its value.
    struct Fact {
        std::string key;
        std::u16string value;
        std::u16string line;
    };
    void AddFact(std::string key, std::u16string value, std::u16string line);
    // A warning on standard error (and in the JSON object) that does not change the outcome.
    void Warn(std::u16string warning);
    // A line printed instead of StatusText (listings), and a JSON value of its own.
    void AddLine(std::u16string line);
    void SetJsonField(std::string key, std::string json);

    // Whether the outcome is reported as JSON, for a command that writes as it goes.
    void SetJson(bool json) { json_ = json; }
    bool Json() const { return json_; }

    ExitStatus Status() const;
    const std::optional<std::u16string> &Refusal() const { return refusal_; }
    const std::optional<std::u16string> &LinkFailure() const { return linkFailure_; }
    int BlocksSent() const { return blocksSent_; }
    int64_t BytesSent() const { return bytesSent_; }
    const std::vector<Fact> &Facts() const { return facts_; }
    const std::vector<std::u16string> &Warnings() const { return warnings_; }
    const std::vector<std::u16string> &Lines() const { return lines_; }
    const std::vector<std::pair<std::string, std::string>> &JsonFields() const {
        return jsonFields_;
    }

  private:
    std::function<void()> prepare_;
    bool json_ = false;
    std::optional<std::u16string> refusal_;
    std::optional<std::u16string> linkFailure_;
    bool attempted_ = false;
    int blocksSent_ = 0;
    int64_t bytesSent_ = 0;
    std::vector<Fact> facts_;
    std::vector<std::u16string> warnings_;
    std::vector<std::u16string> lines_;
    std::vector<std::pair<std::string, std::string>> jsonFields_;
};
