#pragma once

#include <optional>
#include <string>

#include "cli/CommandRun.h"
#include "imaging/core/OneBitImage.h"

// The whole content of a file, or of standard input for "-", as the file row of the
// advanced settings window reads a file: a regular file only, every byte, in one piece no
// longer than one send can carry. Refused with the window's messages when it is not a
// regular file, cannot be read or is too large.
std::optional<std::string> ReadInput(const std::string &path, CommandRun &run);

// A text given on the command line; it must be UTF-8.
std::optional<std::u16string> TextArgument(const std::string &typed, CommandRun &run);
// Line feeds as CR LF, as the windows' multi-line boxes hold them.
std::u16string WithCrLf(const std::u16string &text);
// The text of a multi-line box: the argument, or UTF-8 read from standard input for "-",
// with its line feeds as CR LF.
std::optional<std::u16string> ReadText(const std::string &argument, CommandRun &run);

// The picture of a file, through the picture door as the windows decode it: a file the
// door refuses (missing, not a regular file, damaged or incomplete, too large) is refused
// with the picture windows' message after the file's name.
std::optional<DecodedPicture> ReadPicture(const std::string &path, CommandRun &run);
void RefusePicture(const std::string &path, const std::u16string &message, CommandRun &run);
