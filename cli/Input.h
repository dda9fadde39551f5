#pragma once

#include <optional>
#include <string>

#include "cli/CommandRun.h"

// The whole content of a file, or of standard input for "-", as the file row of the
// advanced settings window reads a file: every byte, in one piece no longer than one send
// can carry. Refused with the window's messages when it cannot be read or is too large.
std::optional<std::string> ReadInput(const std::string &path, CommandRun &run);

// A text given on the command line; it must be UTF-8.
std::optional<std::u16string> TextArgument(const std::string &typed, CommandRun &run);
// Line feeds as CR LF, as the windows' multi-line boxes hold them.
std::u16string WithCrLf(const std::u16string &text);
// The text of a multi-line box: the argument, or UTF-8 read from standard input for "-",
// with its line feeds as CR LF.
std::optional<std::u16string> ReadText(const std::string &argument, CommandRun &run);

// Whether a picture file is there; refused with the picture windows' message otherwise.
bool PictureFileExists(const std::string &path, CommandRun &run);
void RefuseMissingPicture(const std::string &path, CommandRun &run);
