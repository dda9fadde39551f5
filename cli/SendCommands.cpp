// Sending: a file's bytes as they are, and the main window's Print command for a text,
// hexadecimal digits and the test print.
#include "app/core/MainCommands.h"
#include "app/core/MainTexts.h"
#include "cli/Choices.h"
#include "cli/Commands.h"
#include "cli/Input.h"
#include "cli/ProgressBar.h"
#include "link/Conversions.h"
#include "link/StatusText.h"

#include <unistd.h>

#include <ctime>
#include <memory>

namespace {

// Runs parallel to the array of numbers below: a choice is a position in this one and an index
// into the other, so "936" is position 1 and gives kCodePageGbk. Add or move entries in both
// together.
constexpr std::u16string_view kTextCodePages[] = {u"860", u"936", u"1252"};
constexpr int kTextCodePageNumbers[] = {kCodePagePortuguese, kCodePageGbk, kAnsiCodePage};

// The hidden controls of the send panel around Print.
struct PrintOptions {
    // Empty means not given, which Print takes as once.
    std::string repeat;
    bool numbering = false;
    bool timeStamp = false;
};

void AddPrintOptions(CLI::App *command, PrintOptions &options) {
    command->add_option("--repeat", options.repeat,
                        "Sends the block this many times, 0 to 999999 (default 1)");
    command->add_flag("--number", options.numbering,
                      "Sends \"No.1\", \"No.2\" ... before each repeat, as a block of its own");
    command->add_flag("--time-stamp", options.timeStamp,
                      "Sends the date and time after each repeat (UTF-16), as a block of its own");
}

// The Print command: the content converted to the code page, or the digits it holds in the
// hexadecimal view, sent the repeat count times with the record number and time stamp.
void Print(const std::u16string &content, bool hex, int codePage, const PrintOptions &options,
           CommandRun &run) {
    // The repeat count, the content and the digits are all checked before the loop, so a refusal
    // leaves nothing sent.
    int repeats = 1;
    if (!options.repeat.empty()) {
        // Zero is allowed: the content is still checked, but the loop then sends nothing.
        const auto count = ChooseNumber(options.repeat, 0, kMostRepeats, run);
        if (!count) {
            return;
        }
        repeats = *count;
    }
    if (content.empty()) {
        run.Refuse(Pick(kEmptyContentZh, kEmptyContentEn));
        return;
    }
    // Built once and reused for each repeat. The hexadecimal view goes through the code page as
    // well, since its digits arrive as text.
    const auto block = ContentBlock(ToCodePage(content, codePage, true), hex);
    if (!block) {
        run.Refuse(Pick(kBadHexZh, kBadHexEn));
        return;
    }
    int record = 0;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        if (options.numbering) {
            // Incremented before use, so the first record is number 1. With two repeats and both
            // options on, six blocks go out: number, content, time, number, content, time.
            run.Send(RecordNumberBlock(++record));
        }
        run.Send(*block);
        if (options.timeStamp) {
            // The clock is read anew in each repeat, so the stamps follow the progress of a long
            // run.
            run.Send(TimeStampBlock(FormatClockText(std::time(nullptr))));
        }
    }
}

void AddSend(CLI::App &app, ChosenCommand &chosen) {
    auto file = std::make_shared<std::string>();
    CLI::App *command = AddCommand(
        app, "send",
        "Sends the bytes of a file as they are, in one block (the advanced settings window's "
        "file row); \"-\" reads standard input. A send that takes a while shows a progress "
        "bar on standard error when that is a terminal");
    command->add_option("file", *file, "The file, or - for standard input")->required();
    OnChosen(command, chosen, [file](CommandRun &run) {
        if (const auto bytes = ReadInput(*file, run)) {
            // Created after the input has been read, so time spent waiting on standard input does
            // not count towards the delay before the bar appears. It is destroyed at the end of
            // this block, which erases the bar before the callback returns.
            SendProgressBar bar(STDERR_FILENO);
            // The span views the bytes without copying them; they stay alive because the variable
            // of the if statement outlasts the call.
            run.Send(std::span(reinterpret_cast<const uint8_t *>(bytes->data()), bytes->size()),
                     &bar.control());
        }
    });
}

void AddText(CLI::App &app, ChosenCommand &chosen) {
    struct Values {
        std::string text;
        // Goes through the same lookup as a typed page, so it must remain one of the listed texts.
        std::string codePage = "860";
        PrintOptions print;
    };
    auto values = std::make_shared<Values>();
    CLI::App *command = AddCommand(
        app, "text",
        "Prints a text as the main window's Print command does: converted to code page 860 "
        "(or the one chosen), line feeds sent as CR LF; \"-\" reads UTF-8 from standard input");
    command->add_option("text", values->text, "The text (UTF-8), or - for standard input")
        ->required();
    command->add_option("--code-page", values->codePage, "860 (default), 936 or 1252");
    AddPrintOptions(command, values->print);
    OnChosen(command, chosen, [values](CommandRun &run) {
        // The page is settled before the text is read, so a wrong one does not consume standard
        // input.
        const auto page = ChooseLine(values->codePage, kTextCodePages, run);
        if (!page) {
            return;
        }
        if (const auto text = ReadText(values->text, run)) {
            Print(*text, false, kTextCodePageNumbers[*page], values->print, run);
        }
    });
}

void AddHex(CLI::App &app, ChosenCommand &chosen) {
    struct Values {
        std::string digits;
        PrintOptions print;
    };
    auto values = std::make_shared<Values>();
    CLI::App *command = AddCommand(
        app, "hex",
        "Sends hexadecimal digits as bytes, as Print does in the hexadecimal view: pairs of "
        "digits separated by blanks or line ends, a lone digit d being 0d");
    command->add_option("digits", values->digits, "For example \"1B 40 0A\"")->required();
    AddPrintOptions(command, values->print);
    OnChosen(command, chosen, [values](CommandRun &run) {
        // The digits are read the way the text command reads its text, and Print refuses them when
        // they do not form bytes.
        if (const auto text = ReadText(values->digits, run)) {
            // Digits and blanks are the same bytes in code page 860 as in ASCII, so the page
            // passed here does not alter them.
            Print(*text, true, kCodePagePortuguese, values->print, run);
        }
    });
}

void AddTestPrint(CLI::App &app, ChosenCommand &chosen) {
    auto print = std::make_shared<PrintOptions>();
    CLI::App *command = AddCommand(
        app, "test-print",
        "Prints the main window's welcome text, as \"Teste Impressão\" does at start-up");
    AddPrintOptions(command, *print);
    OnChosen(command, chosen, [print](CommandRun &run) {
        // The content is built in, so there is no input to read and the options alone come from
        // the user.
        Print(kStartContent, false, kCodePagePortuguese, *print, run);
    });
}

}  // namespace

// Makes the four commands known to the parser; each keeps its values in an object shared with its
// callback, so nothing here has to outlive the call.
void AddSendCommands(CLI::App &app, ChosenCommand &chosen) {
    AddSend(app, chosen);
    AddText(app, chosen);
    AddHex(app, chosen);
    AddTestPrint(app, chosen);
}
