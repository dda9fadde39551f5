// The quick tests of the main window and the test prints of the advanced settings and
// black mark windows.
#include "app/core/MainCommands.h"
#include "app/core/MainTexts.h"
#include "cli/BlackMarkOptions.h"
#include "cli/Choices.h"
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "config/core/AdvancedCommands.h"
#include "config/core/BlackMarkCommands.h"
#include "config/core/ConfigTexts.h"
#include "link/StatusText.h"

#include <memory>
#include <vector>

namespace {

// Takes the function that makes the block, not the block itself, so the block is built when the
// command runs and not while the commands are being registered.
void AddFixedBlock(CLI::App &app, ChosenCommand &chosen, const std::string &name,
                   const std::string &description, Block (*block)()) {
    OnChosen(AddCommand(app, name, description), chosen,
             [block](CommandRun &run) { run.Send(block()); });
}

void AddDrawer(CLI::App &app, ChosenCommand &chosen) {
    CLI::App *command = AddCommand(app, "drawer", "Opens the cash drawer (\"Teste Gaveta\")");
    OnChosen(command, chosen, [](CommandRun &run) {
        // The result of the send is used for the status text alone.
        const bool sent = run.Send(CashDrawerBlock());
        SetStatusText(sent ? Pick(kDrawerOpenedZh, kDrawerOpenedEn)
                           : Pick(kDrawerFailedZh, kDrawerFailedEn));
    });
}

void AddChart(CLI::App &app, ChosenCommand &chosen) {
    CLI::App *command = AddCommand(
        app, "chart",
        "Prints the code-page test chart in both fonts (the advanced window's \"Teste\")");
    OnChosen(command, chosen, [](CommandRun &run) {
        for (const Block &block : CodePageChartBlocks()) {
            run.Send(block);
        }
    });
}

// A barcode type by the line the window shows, or that line without "(JAN)".
std::optional<int> FindBarcodeType(const std::u16string &typed) {
    // The full line is tried against the whole list first, so the shortened forms below matter
    // only when nothing matches as the window writes it.
    if (auto type = FindLine(typed, kBarcodeTypeLines)) {
        return type;
    }
    for (int type = 0; type < kBarcodeTypeCount; ++type) {
        std::u16string line(kBarcodeTypeLines[type]);
        const size_t jan = line.find(u"(JAN)");
        // Erasing the five characters of "(JAN)" turns "EAN(JAN)13" into "EAN13". The view points
        // into line, which lives until the end of this pass of the loop. The list searched has one
        // entry, so the result is the loop's type and not the position FindLine gives.
        if (jan != std::u16string::npos &&
            FindLine(typed, std::vector<std::u16string_view>{line.erase(jan, 5)})) {
            return type;
        }
    }
    return std::nullopt;
}

void AddBarcodes(CLI::App &app, ChosenCommand &chosen) {
    struct Values {
        std::vector<std::string> types;
        // The default is text like a typed value, so it passes through the same range check.
        std::string height = "129";
    };
    auto values = std::make_shared<Values>();
    CLI::App *command = AddCommand(
        app, "barcodes",
        "Prints barcode samples as the advanced window's \"Imprimir\" does, one block per type: "
        "the types given (UPC_A, UPC_C, EAN13, EAN8, CODE39, ITF, CODABAR, CODE93, CODE128; "
        "EAN(JAN)13 and EAN(JAN)8 as the window writes them), or all nine");
    command->add_option("types", values->types, "Barcode types (default: all nine)");
    command->add_option("--height", values->height,
                        "Bar height as the window's list shows it, 1 to 255 (default 129)");
    OnChosen(command, chosen, [values](CommandRun &run) {
        // The height and all the types are checked before the first send, so an unknown type at
        // the end of the list does not leave some samples already printed.
        const auto height = ChooseNumber(values->height, 1, kBarcodeHeightLines, run);
        if (!height) {
            return;
        }
        std::vector<int> types;
        for (const std::string &typed : values->types) {
            const auto type = FindBarcodeType(Utf16(typed));
            if (!type) {
                RefuseNotInList(typed, JoinLines(kBarcodeTypeLines), run);
                return;
            }
            // The order typed is kept and repeats are not removed: a type given twice prints two
            // samples.
            types.push_back(*type);
        }
        // Only an empty command line gets here with no types, since an unknown one has already
        // returned.
        if (types.empty()) {
            for (int type = 0; type < kBarcodeTypeCount; ++type) {
                types.push_back(type);
            }
        }
        for (const int type : types) {
            // The height is passed counted from 0, so the default 129 goes in as 128. The result
            // is dereferenced without a test, which rests on the type coming from the list and the
            // height from the range checked above.
            run.Send(*BarcodeSample(type, *height - 1));
        }
    });
}

void AddSerialNumber(CLI::App &app, ChosenCommand &chosen) {
    struct Values {
        std::string serial;
        bool increment = false;
    };
    auto values = std::make_shared<Values>();
    CLI::App *command = AddCommand(
        app, "serial-number",
        "Stores a serial number in the printer: 1 to 16 characters ending in five digits, "
        "not 00000");
    command->add_option("serial", values->serial, "For example AB00009")->required();
    command->add_flag("--increment", values->increment,
                      "Also tells the next serial number (the window's \"+1\")");
    OnChosen(command, chosen, [values](CommandRun &run) {
        const std::u16string serial = Utf16(values->serial);
        // The check comes before SerialNumberBlock and NextSerialNumber, which both work on the
        // accepted serial.
        if (!SerialNumberValue(serial)) {
            run.Refuse(kSerialNumberRefused);
            return;
        }
        run.Send(SerialNumberBlock(serial));
        // Only the serial that was typed is sent. The next one is reported in the output for the
        // user to pass to a later call, and is not stored in the printer.
        if (values->increment) {
            const std::u16string next = NextSerialNumber(serial);
            run.AddFact("nextSerialNumber", next,
                        FillIn(Pick(kNextSerialZh, kNextSerialEn), {next}));
        }
    });
}

void AddMarkTest(CLI::App &app, ChosenCommand &chosen) {
    struct Values {
        std::string kind;
        BlackMarkOptions mark;
    };
    auto values = std::make_shared<Values>();
    CLI::App *command =
        AddCommand(app, "mark-test",
                   "Prints a black mark test as the black mark window does: cut (to the next cut "
                   "position and cut), start (to the next print start) or ticket; the offsets are "
                   "those of Printer.ini unless given");
    command->add_option("kind", values->kind, "cut, start or ticket")->required();
    AddBlackMarkOffsets(command, values->mark);
    OnChosen(command, chosen, [values](CommandRun &run) {
        static constexpr std::u16string_view kKinds[] = {u"cut", u"start", u"ticket"};
        // Both are read before either is tested, so the offsets are looked at even when the kind
        // is wrong.
        const auto kind = ChooseLine(values->kind, kKinds, run);
        const auto mark = ReadBlackMarkEdits(values->mark, run);
        if (!kind || !mark) {
            return;
        }
        // The optional separates "this test cannot be made with these values" from a list of
        // blocks, and one refusal below then serves all three kinds.
        std::optional<std::vector<Block>> blocks;
        // The case numbers are positions in kKinds. ChooseLine gives only 0 to 2 here, so default
        // is the ticket, and a new kind would need a case of its own.
        switch (*kind) {
            case 0:
                blocks = FeedToCutTest(mark->direction, mark->cutOffset);
                break;
            case 1:
                // This test uses the print start alone; the feed direction and the cut offset play
                // no part in it.
                blocks = FeedToPrintStartTest(mark->printStart);
                break;
            default:
                blocks = TicketTest(mark->direction, mark->cutOffset, mark->printStart);
        }
        // The whole list is built before this point, so a refused test sends nothing at all.
        if (!blocks) {
            run.Refuse(
                FillIn(Pick(kMarkTestTooLongZh, kMarkTestTooLongEn), {Number(mark->cutOffset)}));
            return;
        }
        // The blocks depend on each other as one test and must go out in the order of the list.
        for (const Block &block : *blocks) {
            run.Send(block);
        }
    });
}

}  // namespace

// The commands with one unchanging block share AddFixedBlock and pass the function that makes it.
// The others have their own function because they take options, send several blocks or set a
// status text.
void AddTestCommands(CLI::App &app, ChosenCommand &chosen) {
    AddFixedBlock(app, chosen, "cut", "Feeds and cuts the paper (\"Teste Guilhotina\")",
                  CutterTestBlock);
    AddDrawer(app, chosen);
    AddFixedBlock(app, chosen, "self-test", "Prints the printer's self-test page (\"Auto Teste\")",
                  SelfTestBlock);
    AddChart(app, chosen);
    AddBarcodes(app, chosen);
    AddSerialNumber(app, chosen);
    AddFixedBlock(app, chosen, "h-pattern",
                  "Prints the impact printer's H-pattern line (the advanced window's \"打印H行\")",
                  HPatternCommand);
    AddMarkTest(app, chosen);
}
