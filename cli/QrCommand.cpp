// The QR code window's print: the text and the two settings go to the printer, which draws
// the code itself.
#include "cli/Choices.h"
#include "cli/Commands.h"
#include "cli/Input.h"
#include "config/qr/core/QrEncoderLibrary.h"
#include "config/qr/core/QrPrintBlocks.h"
#include "link/Conversions.h"
#include "link/StatusText.h"

#include <memory>

namespace {

// The window's levels, also by their letters L, M, Q and H.
std::optional<QrErrorCorrection> ChooseLevel(const std::string &typed, CommandRun &run) {
    // The order must match the values of QrErrorCorrection, because the position is cast to it:
    // "Q" is position 2.
    static constexpr std::u16string_view kLetters[] = {u"L", u"M", u"Q", u"H"};
    const std::u16string text = Utf16(typed);
    // The window's own texts are tried first, then the single letters.
    if (const auto level = ErrorCorrectionFromText(text)) {
        return level;
    }
    if (const auto letter = FindLine(text, kLetters)) {
        return static_cast<QrErrorCorrection>(*letter);
    }
    RefuseNotInList(typed, u"7% (L), 15% (M), 25% (Q), 30% (H)", run);
    return std::nullopt;
}

}  // namespace

void AddQrCommand(CLI::App &app, ChosenCommand &chosen) {
    struct Values {
        std::string text;
        std::string level;
        std::string scale = std::to_string(kQrStartModuleSize);
        bool cut = false;
    };
    // Shared with the callback, which reads the values after this function has returned.
    auto values = std::make_shared<Values>();
    CLI::App *command = AddCommand(
        app, "qr",
        "Prints a QR code as the QR code window's \"Imprimir\" does; \"-\" reads the text from "
        "standard input");
    command->add_option("text", values->text, "The text (UTF-8), or - for standard input")
        ->required();
    command->add_option("--level", values->level,
                        "Error correction: 7% or L (default), 15% or M, 25% or Q, 30% or H");
    command->add_option("--scale", values->scale, "Magnification, 1 to 16 (default 7)");
    command->add_flag("--cut", values->cut, "Cuts after the code (\"Cortar\")");
    OnChosen(command, chosen, [values](CommandRun &run) {
        // Stays in force when no level is typed; a level that cannot be read ends the command and
        // does not fall back to it.
        QrErrorCorrection level = kQrStartLevel;
        if (!values->level.empty()) {
            const auto chosenLevel = ChooseLevel(values->level, run);
            if (!chosenLevel) {
                return;
            }
            level = *chosenLevel;
        }
        // The scale and the text are both read before either is tested, so standard input is
        // consumed even when the scale is wrong.
        const auto scale = ChooseNumber(values->scale, kQrMinModuleSize, kQrMaxModuleSize, run);
        const auto text = ReadText(values->text, run);
        if (!scale || !text) {
            return;
        }
        if (text->empty()) {
            run.Refuse(Pick(kQrEmptyTextZh, kQrEmptyTextEn));
            return;
        }
        // The text is converted first, so the limit on its length applies to the bytes of the code
        // page and not to the UTF-8 typed. A character of two UTF-8 bytes, such as é, counts as
        // one byte in code page 1252.
        const auto blocks =
            QrPrintBlocks(ToCodePage(*text, kAnsiCodePage), *scale, level, values->cut);
        if (!blocks) {
            run.Refuse(Pick(kQrTextTooLongZh, kQrTextTooLongEn));
            return;
        }
        // The blocks are sent one by one in the order built, each counted by the run as a block of
        // its own.
        for (const QrBlock &block : *blocks) {
            run.Send(block);
        }
    });
}
