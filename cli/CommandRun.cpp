/*
 * Gathers one command's sends and outcome. Send gets the link prepared on first use, passes the
 * bytes to SendToPrinter and counts them once that succeeds. The first refusal and the first link
 * failure are kept, and either one blocks later sends. Status derives the exit status from these
 * two alone, so warnings and facts never change it.
 */
#include "cli/CommandRun.h"

#include "link/Link.h"
#include "link/StatusText.h"

bool CommandRun::Send(std::span<const uint8_t> bytes, SendControl *control) {
    if (refusal_ || linkFailure_) {
        return false;
    }
    PrepareLink();
    if (!SendToPrinter(bytes.data(), static_cast<int32_t>(bytes.size()), control)) {
        linkFailure_ = StatusText();
        return false;
    }
    Sent(bytes.size());
    return true;
}

void CommandRun::PrepareLink() {
    if (!attempted_) {
        // Set before the call, so a prepare_ that itself comes back here is not run twice.
        attempted_ = true;
        if (prepare_) {
            prepare_();
        }
    }
}

void CommandRun::Sent(size_t bytes) {
    ++blocksSent_;
    bytesSent_ += static_cast<int64_t>(bytes);
}

void CommandRun::Fail(std::u16string text) {
    if (!linkFailure_) {
        linkFailure_ = std::move(text);
    }
}

void CommandRun::Refuse(std::u16string message) {
    if (!refusal_) {
        refusal_ = std::move(message);
    }
}

void CommandRun::AddFact(std::string key, std::u16string value, std::u16string line) {
    facts_.push_back({std::move(key), std::move(value), std::move(line)});
}

void CommandRun::Warn(std::u16string warning) {
    warnings_.push_back(std::move(warning));
}

void CommandRun::AddLine(std::u16string line) {
    lines_.push_back(std::move(line));
}

void CommandRun::SetJsonField(std::string key, std::string json) {
    jsonFields_.emplace_back(std::move(key), std::move(json));
}

ExitStatus CommandRun::Status() const {
    // Tested first: a refusal outranks a link failure.
    if (refusal_) {
        return ExitStatus::Refused;
    }
    if (linkFailure_) {
        return ExitStatus::LinkFailed;
    }
    return ExitStatus::Success;
}
