/*
 * Turns a finished run into what the user sees, either lines of text or one JSON object. Report
 * reads StatusText once and then takes one of two branches: the JSON is built up in a single
 * string and written with one call, while text goes out line by line through PrintLine. Texts held
 * as UTF-16 become UTF-8 at the moment they are quoted or printed.
 */
#include "cli/Output.h"

#include "link/Conversions.h"
#include "link/StatusText.h"

#include <cstdio>

namespace {

void PrintLine(std::FILE *stream, const std::u16string &text) {
    const std::string line = ToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
}

// An absent text becomes a bare null while an empty one becomes "", so a reader of the JSON can
// tell the two apart.
std::string JsonOrNull(const std::optional<std::u16string> &text) {
    return text ? JsonString(*text) : "null";
}

}  // namespace

// The width counts UTF-16 units, not terminal cells, and a longer text comes back uncut.
std::u16string Padded(std::u16string text, size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), u' ');
    }
    return text;
}

std::string JsonString(const std::u16string &text) {
    std::string json = "\"";
    // The loop runs over UTF-8 bytes; those of a multi-byte character fall to the default case and
    // are copied unchanged.
    for (const char c : ToUtf8(text)) {
        switch (c) {
            case '"':
                json += "\\\"";
                break;
            case '\\':
                json += "\\\\";
                break;
            case '\n':
                json += "\\n";
                break;
            case '\r':
                json += "\\r";
                break;
            case '\t':
                json += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    json += escaped;
                } else {
                    json += c;
                }
        }
    }
    return json + "\"";
}

void Report(const CommandRun &run, const std::string &command, bool json, std::FILE *out,
            std::FILE *err) {
    const std::u16string status = StatusText();
    if (json) {
        std::string object = "{\"command\":" + JsonString(FromUtf8(command)) +
                             ",\"exit\":" + std::to_string(static_cast<int>(run.Status())) +
                             ",\"status\":" + JsonString(status) +
                             ",\"refusal\":" + JsonOrNull(run.Refusal()) +
                             ",\"linkFailure\":" + JsonOrNull(run.LinkFailure()) +
                             ",\"blocksSent\":" + std::to_string(run.BlocksSent()) +
                             ",\"bytesSent\":" + std::to_string(run.BytesSent());
        for (const CommandRun::Fact &fact : run.Facts()) {
            object += "," + JsonString(FromUtf8(fact.key)) + ":" + JsonString(fact.value);
        }
        object += ",\"warnings\":[";
        for (size_t i = 0; i < run.Warnings().size(); ++i) {
            object += (i ? "," : "") + JsonString(run.Warnings()[i]);
        }
        object += "]";
        // These values go in unquoted and unescaped, so each must already be valid JSON.
        for (const auto &[key, value] : run.JsonFields()) {
            object += "," + JsonString(FromUtf8(key)) + ":" + value;
        }
        object += "}\n";
        std::fwrite(object.data(), 1, object.size(), out);
        return;
    }
    for (const std::u16string &warning : run.Warnings()) {
        PrintLine(err, warning);
    }
    if (run.Refusal()) {
        PrintLine(err, *run.Refusal());
        return;
    }
    // Lines of the run's own take the place of both the link's failure text and the status.
    if (!run.Lines().empty()) {
        for (const std::u16string &line : run.Lines()) {
            PrintLine(out, line);
        }
    } else {
        // The comparison keeps a failure from being printed twice when the status still holds the
        // same text.
        if (run.LinkFailure() && *run.LinkFailure() != status) {
            PrintLine(out, *run.LinkFailure());
        }
        if (!status.empty()) {
            PrintLine(out, status);
        }
    }
    for (const CommandRun::Fact &fact : run.Facts()) {
        PrintLine(out, fact.line);
    }
}
