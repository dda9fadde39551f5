// The picture windows: logos stored with FS q and printed with FS p (the logo and multiple
// logo windows), NV graphics by key code (GS 8 L, GS ( L) and raster printing (GS v 0).
#include "cli/Choices.h"
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/Input.h"
#include "config/core/ConfigTexts.h"
#include "config/core/DialogNumbers.h"
#include "imaging/core/PictureCommands.h"
#include "imaging/core/PictureTexts.h"
#include "imaging/core/PictureDecoding.h"
#include "link/Conversions.h"
#include "link/StatusText.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

// The default of both key codes; KeyOptions turns it into text so that a default and a typed value
// are parsed alike.
constexpr int kLogoWindowKeyCode = 48;

// The print options of a stored image: magnification and the cut after it.
struct StoredPrintOptions {
    // Empty means the option was not given, which ChooseSize reads as normal size.
    std::string size;
    bool noCut = false;
};

// The options are bound by reference, so the struct must live until the command line is parsed and
// the callback has run. The callers pass part of a shared object that the callback holds.
void AddStoredPrintOptions(CLI::App *command, StoredPrintOptions &options) {
    command->add_option("--size", options.size,
                        "normal (default), double-width, double-height or double");
    command->add_flag("--no-cut", options.noCut, "Leaves out the cut after the print (\"Cortar\")");
}

std::optional<SizeMode> ChooseSize(const std::string &typed, CommandRun &run) {
    // The order must match the values of SizeMode, because the position found is cast to it:
    // "double-height" is position 2 and becomes the mode with value 2.
    static constexpr std::u16string_view kSizes[] = {u"normal", u"double-width", u"double-height",
                                                     u"double"};
    if (typed.empty()) {
        return SizeMode::Normal;
    }
    // A text that matches no size gives nullopt, and the callers then stop before they send
    // anything.
    const auto size = ChooseLine(typed, kSizes, run);
    return size ? std::optional(static_cast<SizeMode>(*size)) : std::nullopt;
}

// The status is set after the send, so the command's own outcome is the final text. After a
// failure Report still prints the link's text first when it differs from this one.
void SendClear(const Block &block, const char16_t *success, const char16_t *failure,
               CommandRun &run) {
    SetStatusText(run.Send(block) ? success : failure);
}

void AddLogoDownload(CLI::App &logo, ChosenCommand &chosen) {
    // The list is shared with the callback, which reads it after this function has returned.
    auto files = std::make_shared<std::vector<std::string>>();
    CLI::App *command = AddCommand(
        logo, "download",
        "Stores pictures in the printer as logos 1 to n: one picture as the logo window's "
        "\"Carregar Logotipo\" does, two to six in one command as the multiple logo window does");
    command->add_option("files", *files, "Picture files (BMP, PNG, ...)")->required();
    OnChosen(command, chosen, [files](CommandRun &run) {
        // Tested before any file is opened. The slot array further down has exactly this many
        // entries, so the loop that fills it relies on this limit.
        if (files->size() > size_t(kMultiLogoSlots)) {
            run.Refuse(
                FillIn(Pick(kTooManyPicturesZh, kTooManyPicturesEn), {Number(kMultiLogoSlots)}));
            return;
        }
        if (files->size() == 1) {
            // The logo window's download of its one picture.
            const std::string &path = files->front();
            const auto picture = ReadPicture(path, run);
            if (!picture) {
                return;
            }
            // An empty result means that no block could be built from the picture, which is
            // reported as too large.
            const auto block = LogoDownloadBlock(PackColumnBands(*picture));
            if (!block) {
                RefusePicture(path, Pick(kTooLargeChinese, kTooLargeEnglish), run);
                return;
            }
            run.Send(*block);
            return;
        }
        // The multiple logo window's download, slot by slot; every picture is decoded and
        // packed before the count goes out, so a bad one sends nothing.
        std::array<std::u16string, kMultiLogoSlots> slots;
        // Slots beyond the last file keep their empty strings; with two files, slots 0 and 1 are
        // filled and the rest stay empty.
        for (size_t i = 0; i < files->size(); ++i) {
            slots[i] = Utf16((*files)[i]);
        }
        // Remembers the picture asked for last, because DownloadMultiLogo reports a refusal
        // through StatusText alone and the message here has to name the file.
        std::u16string lastPath;
        DownloadMultiLogo(slots,
                          {[&lastPath](const std::u16string &path) {
                               // Noted before decoding, so that a file that fails to decode is the
                               // one named.
                               lastPath = path;
                               return DecodePictureFile(ToUtf8(path), AcceptedPictures::AnyFormat,
                                                        QtPictureReader());
                           },
                           [&run](const Block &block) { return run.Send(block); },
                           [](int milliseconds) {
                               std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
                           }});
        // No block counted and no link failure means the download stopped by itself. A link
        // failure is left alone, since the run already holds it and it is no refusal of the input.
        if (run.BlocksSent() == 0 && !run.LinkFailure()) {
            // Refused before the count went out: a picture, or no file name at all.
            if (lastPath.empty()) {
                // The reader was not called, so there is no picture to name and the status text
                // stands by itself.
                run.Refuse(StatusText());
            } else {
                RefusePicture(ToUtf8(lastPath), StatusText(), run);
            }
        }
    });
}

void AddLogoPrint(CLI::App &logo, ChosenCommand &chosen) {
    struct Values {
        // Kept as text so that the default goes through the same range check as a typed number.
        std::string image = "1";
        StoredPrintOptions print;
    };
    auto values = std::make_shared<Values>();
    CLI::App *command = AddCommand(
        logo, "print",
        "Prints a stored logo as \"Imprimir Logotipo\" does, then six line feeds and the cut");
    command->add_option("image", values->image,
                        "The logo's number, 1 to 255 (default 1, the one the window prints)");
    AddStoredPrintOptions(command, values->print);
    OnChosen(command, chosen, [values](CommandRun &run) {
        // Both options are read before either result is tested, so the size is checked even when
        // the number is wrong.
        const auto image = ChooseNumber(values->image, 1, 255, run);
        const auto size = ChooseSize(values->print.size, run);
        if (!image || !size) {
            return;
        }
        // The cast to one byte loses nothing, since the number was held to 1 to 255. The flag is
        // turned round because the option names the absence of the cut and the call takes its
        // presence.
        PrintStoredImage(LogoPrintBlock(*size, uint8_t(*image)), !values->print.noCut,
                         [&run](const Block &block) { return run.Send(block); });
    });
}

void AddLogoCommands(CLI::App &app, ChosenCommand &chosen) {
    CLI::App *logo = AddCommand(app, "logo", "The logos stored in the printer (FS q, FS p)");
    // Exactly one subcommand must follow, so "logo" alone is an error of the command line.
    logo->require_subcommand(1);
    AddLogoDownload(*logo, chosen);
    AddLogoPrint(*logo, chosen);
    OnChosen(AddCommand(*logo, "erase",
                        "Erases every stored logo (\"Deletar Logotipo\": one blank 8 x 8 logo "
                        "replaces them)"),
             chosen, [](CommandRun &run) {
                 // The texts are picked when the command runs, not when it is registered.
                 SendClear(LogoEraseBlock(), Pick(kClearSuccessChinese, kClearSuccessEnglish),
                           Pick(kClearFailureChinese, kClearFailureEnglish), run);
             });
}

// Holds the codes as typed; ReadKeyCodes parses them, so text that is no integer is refused with
// the window's own prompt.
struct KeyOptions {
    std::string kc1 = std::to_string(kLogoWindowKeyCode);
    std::string kc2 = std::to_string(kLogoWindowKeyCode);
};

void AddKeyOptions(CLI::App *command, KeyOptions &options) {
    command->add_option("--kc1", options.kc1, "First key code, 32 to 126 (default 48)");
    command->add_option("--kc2", options.kc2, "Second key code, its low byte is sent (default 48)");
}

struct KeyCodes {
    int kc1;
    int kc2;
};

// The window takes any integer; the first key code must lie in 32 to 126 where it is tested.
std::optional<KeyCodes> ReadKeyCodes(const KeyOptions &options, bool testFirst, CommandRun &run) {
    // Both codes are parsed before the range test, so a second code that is no integer is reported
    // ahead of a first code out of range.
    const auto kc1 = ParseDialogInt(Utf16(options.kc1));
    const auto kc2 = ParseDialogInt(Utf16(options.kc2));
    if (!kc1 || !kc2) {
        run.Refuse(kNotAnIntegerPrompt);
        return std::nullopt;
    }
    // Just the first code has a range here. The second passes with any integer, and its reduction
    // to a low byte is left to the block: 304 is 0x130, so 0x30 is sent, the same as 48.
    if (testFirst && !IsKeyCodeAccepted(*kc1)) {
        run.Refuse(Pick(kKeyCodeChinese, kKeyCodeEnglish));
        return std::nullopt;
    }
    return KeyCodes{*kc1, *kc2};
}

void AddNvGraphicCommands(CLI::App &app, ChosenCommand &chosen) {
    CLI::App *nv = AddCommand(app, "nv-graphic",
                              "NV graphics stored by key code (the NV graphics logo window)");
    nv->require_subcommand(1);

    struct Download {
        std::string file;
        KeyOptions keys;
    };
    // Each subcommand has a shared object of its own, so options of the same name in download,
    // print and delete do not mix.
    auto download = std::make_shared<Download>();
    CLI::App *command =
        AddCommand(*nv, "download", "Stores a picture under the key codes (\"Carregar Logotipo\")");
    command->add_option("file", download->file, "Picture file (BMP, PNG, ...)")->required();
    AddKeyOptions(command, download->keys);
    OnChosen(command, chosen, [download](CommandRun &run) {
        // The key codes come first, so a wrong one is refused without the picture file being read.
        const auto keys = ReadKeyCodes(download->keys, true, run);
        if (!keys) {
            return;
        }
        const auto picture = ReadPicture(download->file, run);
        if (!picture) {
            return;
        }
        // NV graphics take the picture packed row by row, while the logo download packs it in
        // column bands; the two packings are not interchangeable.
        const auto block = NvGraphicsDownloadBlock(PackRowRaster(*picture), keys->kc1, keys->kc2);
        if (!block) {
            RefusePicture(download->file, Pick(kTooLargeChinese, kTooLargeEnglish), run);
            return;
        }
        run.Send(*block);
    });

    struct Print {
        KeyOptions keys;
        StoredPrintOptions print;
    };
    auto print = std::make_shared<Print>();
    // The pointer is reused for the next subcommand; the callback set up before does not depend on
    // it.
    command = AddCommand(*nv, "print",
                         "Prints the picture of the key codes (\"Imprimir Logotipo\"), then six "
                         "line feeds and the cut");
    AddKeyOptions(command, print->keys);
    AddStoredPrintOptions(command, print->print);
    OnChosen(command, chosen, [print](CommandRun &run) {
        // The first key code is range-tested here as for a download, and both choices are made
        // before either is tested.
        const auto keys = ReadKeyCodes(print->keys, true, run);
        const auto size = ChooseSize(print->print.size, run);
        if (!keys || !size) {
            return;
        }
        // The size comes last here, whereas LogoPrintBlock takes it first.
        PrintStoredImage(NvGraphicsPrintBlock(keys->kc1, keys->kc2, *size), !print->print.noCut,
                         [&run](const Block &block) { return run.Send(block); });
    });

    auto remove = std::make_shared<KeyOptions>();
    command = AddCommand(*nv, "delete",
                         "Deletes the picture of the key codes (\"Deletar Logotipo\"; reported "
                         "in English whatever the language, as the window does)");
    AddKeyOptions(command, *remove);
    OnChosen(command, chosen, [remove](CommandRun &run) {
        // The range test is switched off: a first code of 200, refused by download and print, is
        // accepted for deletion. After a refusal the body is skipped and the status stays
        // untouched.
        if (const auto keys = ReadKeyCodes(*remove, false, run)) {
            SendClear(NvGraphicsDeleteBlock(keys->kc1, keys->kc2), kClearSuccessEnglish,
                      kClearFailureEnglish, run);
        }
    });

    OnChosen(AddCommand(*nv, "delete-all", "Deletes every stored picture (\"清除所有位图\")"),
             chosen, [](CommandRun &run) {
                 SendClear(NvGraphicsDeleteAllBlock(),
                           Pick(kClearSuccessChinese, kClearSuccessEnglish),
                           Pick(kClearFailureChinese, kClearFailureEnglish), run);
             });
}

void AddRaster(CLI::App &app, ChosenCommand &chosen) {
    struct Values {
        std::string file;
        // Has no default; empty is how the callback sees that the width was left out.
        std::string width;
    };
    auto values = std::make_shared<Values>();
    CLI::App *command = AddCommand(
        app, "raster",
        "Prints a picture directly, whole, at its own width (the raster window's \"打印位图\"); "
        "it must be at least as wide as the printer's print width");
    command->add_option("file", values->file, "Picture file (BMP, PNG, ...)")->required();
    command->add_option("--width", values->width,
                        "The printer's print width in dots: 384, 512, 576 or 640 (or the "
                        "window's line, such as \"58(48mm/384dot)\")");
    OnChosen(command, chosen, [values](CommandRun &run) {
        // The width is settled before the file is read, so a missing or unknown one costs no
        // decoding.
        if (values->width.empty()) {
            run.Refuse(Pick(kSelectWidthChinese, kSelectWidthEnglish));
            return;
        }
        // The window's full line is tried first and then the bare number. Both searches yield a
        // position used with RasterPrintWidth, so the list of lines and the list of widths must
        // keep the same order.
        std::optional<int> position = FindLine(Utf16(values->width), kRasterPrintWidthLines);
        // The loop condition also tests position, so the search is skipped after a full-line match
        // and ends at the first matching number.
        for (size_t i = 0; !position && i < kRasterPrintWidths.size(); ++i) {
            if (Utf16(values->width) == Number(kRasterPrintWidths[i])) {
                position = int(i);
            }
        }
        if (!position) {
            RefuseNotInList(values->width, u"384, 512, 576, 640", run);
            return;
        }
        const auto picture = ReadPicture(values->file, run);
        if (!picture) {
            return;
        }
        // A picture wider than the print width goes out at its own width.
        if (picture->width < RasterPrintWidth(*position)) {
            // An equal width passes: for a print width of 576 dots, a picture of 575 is refused
            // and one of 576 is printed.
            RefusePicture(values->file, Pick(kTooNarrowChinese, kTooNarrowEnglish), run);
            return;
        }
        // The whole picture goes into one block; when none can be built, nothing is sent.
        const auto block = RasterPrintBlock(PackRowRaster(*picture));
        if (!block) {
            RefusePicture(values->file, Pick(kTooLargeChinese, kTooLargeEnglish), run);
            return;
        }
        run.Send(*block);
    });
}

}  // namespace

// Registers the commands with their callbacks; reading files and sending are left to the callback
// of the command chosen.
void AddPictureCommands(CLI::App &app, ChosenCommand &chosen) {
    AddLogoCommands(app, chosen);
    AddNvGraphicCommands(app, chosen);
    AddRaster(app, chosen);
}
