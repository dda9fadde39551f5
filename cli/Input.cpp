/*
 * Turns what is named on the command line into data: raw bytes from a file or standard input,
 * UTF-16 text, or a decoded picture. A failure is reported to the run where it is found and the
 * caller gets an empty optional, so a caller has only to stop. ReadText joins the text steps:
 * ReadInput for "-", then the UTF-8 check of TextArgument, then WithCrLf. Both routes through
 * ReadInput hold to the same limit, kFileSendMaxBytes.
 */
#include "cli/Input.h"

#include "cli/Choices.h"
#include "cli/CliTexts.h"
#include "config/core/AdvancedCommands.h"
#include "config/core/ConfigTexts.h"
#include "imaging/core/PictureProblems.h"
#include "platform/RegularFiles.h"
#include "link/Conversions.h"
#include "link/StatusText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kReadPiece = size_t(1) << 20;

std::u16string Shown(const std::string &path) {
    return path == "-" ? u"-" : Utf16(path);
}

void RefuseUnreadable(const std::string &path, int error, CommandRun &run) {
    run.Refuse(FillIn(Pick(kFileUnreadableZh, kFileUnreadableEn),
                      {Shown(path), Utf16(std::strerror(error))}));
}

}  // namespace

std::optional<std::string> ReadInput(const std::string &path, CommandRun &run) {
    if (path != "-") {
        FileContents file = ReadRegularFile(path, kFileSendMaxBytes);
        switch (file.status) {
            case FileReadStatus::Read:
                return std::move(file.bytes);
            case FileReadStatus::NotRegular:
                run.Refuse(FillIn(Pick(kFileNotRegularZh, kFileNotRegularEn), {Shown(path)}));
                return std::nullopt;
            case FileReadStatus::TooLarge:
                run.Refuse(FillIn(Pick(kFileTooLargeZh, kFileTooLargeEn), {Shown(path)}));
                return std::nullopt;
            case FileReadStatus::Missing:
            case FileReadStatus::Failed:
                RefuseUnreadable(path, file.error, run);
                return std::nullopt;
        }
    }
    // Standard input is whatever the shell connects, a pipe as often as a file; it is read
    // to its end, up to what one send can carry.
    std::string bytes;
    // A shell redirection makes standard input a regular file, whose size is known ahead, so one
    // that is too large is refused before a byte is read. For a pipe, or when fstat fails, only
    // the loop below enforces the limit.
    struct stat status {};
    if (fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
        if (uint64_t(status.st_size) > kFileSendMaxBytes) {
            run.Refuse(FillIn(Pick(kFileTooLargeZh, kFileTooLargeEn), {Shown(path)}));
            return std::nullopt;
        }
        bytes.reserve(size_t(status.st_size));
    }
    for (;;) {
        // Tested after each piece has been added, so input of exactly the limit passes and the
        // buffer outgrows the limit by at most one piece.
        if (bytes.size() > kFileSendMaxBytes) {
            run.Refuse(FillIn(Pick(kFileTooLargeZh, kFileTooLargeEn), {Shown(path)}));
            return std::nullopt;
        }
        const size_t at = bytes.size();
        bytes.resize(at + kReadPiece);
        const ssize_t got = read(STDIN_FILENO, bytes.data() + at, kReadPiece);
        // Cuts off the part of the piece that was not filled. An error gives -1, which counts as
        // 0, so the bytes gathered so far stay unchanged for a retry.
        bytes.resize(at + size_t(std::max<ssize_t>(got, 0)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            RefuseUnreadable(path, errno, run);
            return std::nullopt;
        }
        // Zero bytes mean the end of the input; empty input therefore gives an empty string, not a
        // refusal.
        if (got == 0) {
            return bytes;
        }
    }
}

std::optional<std::u16string> TextArgument(const std::string &typed, CommandRun &run) {
    if (!IsValidUtf8(typed)) {
        run.Refuse(Pick(kNotUtf8Zh, kNotUtf8En));
        return std::nullopt;
    }
    return FromUtf8(typed);
}

// A line feed that already follows a carriage return is left alone, so a second pass changes
// nothing: "a\nb\r\nc" becomes "a\r\nb\r\nc". A lone carriage return is kept as it is.
std::u16string WithCrLf(const std::u16string &text) {
    std::u16string lines;
    for (const char16_t c : text) {
        if (c == u'\n' && (lines.empty() || lines.back() != u'\r')) {
            lines.push_back(u'\r');
        }
        lines.push_back(c);
    }
    return lines;
}

std::optional<std::u16string> ReadText(const std::string &argument, CommandRun &run) {
    std::optional<std::string> input = argument;
    // The assignment inside the condition runs only for "-"; any other argument is itself the text
    // and is never taken as a file name.
    if (argument == "-" && !(input = ReadInput(argument, run))) {
        return std::nullopt;
    }
    const auto text = TextArgument(*input, run);
    return text ? std::optional(WithCrLf(*text)) : std::nullopt;
}

std::optional<DecodedPicture> ReadPicture(const std::string &path, CommandRun &run) {
    DecodeResult decoded = DecodePictureFile(path, AcceptedPictures::AnyFormat, QtPictureReader());
    if (!decoded.ok()) {
        RefusePicture(path, PictureRefusalText(decoded), run);
        return std::nullopt;
    }
    return std::move(decoded.picture);
}

void RefusePicture(const std::string &path, const std::u16string &message, CommandRun &run) {
    run.Refuse(Utf16(path) + u": " + message);
}
