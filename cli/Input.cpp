#include "cli/Input.h"

#include "cli/Choices.h"
#include "cli/CliTexts.h"
#include "config/core/AdvancedCommands.h"
#include "config/core/ConfigTexts.h"
#include "imaging/core/PictureTexts.h"
#include "link/Conversions.h"
#include "link/StatusText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        RefuseUnreadable(path, errno, run);
        return std::nullopt;
    }
    std::string bytes;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        if (uint64_t(status.st_size) > kFileSendMaxBytes) {
            if (!standardInput) {
                close(fd);
            }
            run.Refuse(FillIn(Pick(kFileTooLargeZh, kFileTooLargeEn), {Shown(path)}));
            return std::nullopt;
        }
        bytes.reserve(size_t(status.st_size));
    }
    int error = 0;
    for (;;) {
        if (bytes.size() > kFileSendMaxBytes) {
            break;
        }
        const size_t at = bytes.size();
        bytes.resize(at + kReadPiece);
        const ssize_t got = read(fd, bytes.data() + at, kReadPiece);
        if (got < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        bytes.resize(at + size_t(std::max<ssize_t>(got, 0)));
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
    }
    if (!standardInput) {
        close(fd);
    }
    if (error != 0) {
        RefuseUnreadable(path, error, run);
        return std::nullopt;
    }
    if (bytes.size() > kFileSendMaxBytes) {
        run.Refuse(FillIn(Pick(kFileTooLargeZh, kFileTooLargeEn), {Shown(path)}));
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::u16string> TextArgument(const std::string &typed, CommandRun &run) {
    if (!IsValidUtf8(typed)) {
        run.Refuse(Pick(kNotUtf8Zh, kNotUtf8En));
        return std::nullopt;
    }
    return FromUtf8(typed);
}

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
    if (argument == "-" && !(input = ReadInput(argument, run))) {
        return std::nullopt;
    }
    const auto text = TextArgument(*input, run);
    return text ? std::optional(WithCrLf(*text)) : std::nullopt;
}

bool PictureFileExists(const std::string &path, CommandRun &run) {
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        return true;
    }
    RefuseMissingPicture(path, run);
    return false;
}

void RefuseMissingPicture(const std::string &path, CommandRun &run) {
    run.Refuse(std::u16string(Pick(kFileMissingChinese, kFileMissingEnglish)) + u" " + Utf16(path));
}
