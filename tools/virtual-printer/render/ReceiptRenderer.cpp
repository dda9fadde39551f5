#include "tools/virtual-printer/render/ReceiptRenderer.h"

#include "tools/virtual-printer/FreeHeap.h"
#include "tools/virtual-printer/render/Barcodes.h"
#include "tools/virtual-printer/render/OneBitPng.h"
#include "tools/virtual-printer/render/QrSymbol.h"
#include "tools/virtual-printer/render/SelfTestPage.h"
#include "tools/virtual-printer/render/WholeFile.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <regex>
#include <thread>

namespace vprinter {

namespace {

constexpr int kMaxSizeMultiplier = 8;
constexpr int kMaxPictureScale = 8;
constexpr int kMaxModuleWidth = 6;
constexpr int kMaxBarHeight = 255;
constexpr int kMaxQrModule = 16;
// A page must hold the tallest thing printed in one piece: a QR symbol of version 40 at
// the largest module size.
constexpr int kMinPageDots = 177 * kMaxQrModule;
// Receipts finished and waiting for a writer, for each writer: enough to keep the writers
// busy while the drawing goes on, and a bound on the pages held (each at most the page
// bound, 1,152,000 bytes on 576-dot paper).
constexpr int kWaitingReceiptsPerWriter = 2;
// Receipts written before the writers, idle, give back what memory they no longer need:
// a run of receipts leaves its pages, and the pieces of the stream that brought them, free
// in the heap; giving them back after every receipt of a slow sender would cost more
// than it saves.
constexpr int kReceiptsBeforeGivingBack = 256;
// What the lines remembered for printing again may hold, rows, text and keys, and the
// slots they have: a 576-dot line of one height takes some 2.5 KiB, so about 400 fit.
constexpr size_t kRememberedLineBytes = size_t{1} << 20;
constexpr size_t kRememberedLineSlots = 512;

// A cell as a word: the character in the low 21 bits (all of Unicode), then its width and
// height in dots, 10 bits each, its style and whether it is a band of a bit image, whose
// number among the line's pictures then takes the character's place.
constexpr int kWidthShift = 21;
constexpr int kHeightShift = 31;
constexpr int kFontBShift = 41;
constexpr int kEmphasizedShift = 42;
constexpr int kUnderlineShift = 43;
constexpr int kWidthMultiplierShift = 44;
constexpr int kHeightMultiplierShift = 48;
constexpr int kPictureShift = 52;
constexpr uint64_t kCharacterMask = (uint64_t{1} << kWidthShift) - 1;
constexpr uint64_t kSizeMask = (uint64_t{1} << 10) - 1;
constexpr uint64_t kMultiplierMask = 0xF;
static_assert(2 * kFontACellWidth * kMaxSizeMultiplier <= static_cast<int>(kSizeMask) &&
                  kFontACellHeight * kMaxSizeMultiplier <= static_cast<int>(kSizeMask),
              "an enlarged cell's size fits its field");
static_assert(kMaxSizeMultiplier <= static_cast<int>(kMultiplierMask));

uint64_t StyleBits(const TextStyle &s) {
    return uint64_t{s.fontB} << kFontBShift | uint64_t{s.emphasized} << kEmphasizedShift |
           uint64_t{s.underline} << kUnderlineShift |
           uint64_t(s.widthMultiplier) << kWidthMultiplierShift |
           uint64_t(s.heightMultiplier) << kHeightMultiplierShift;
}

int Field(uint64_t cell, int shift, uint64_t mask) {
    return static_cast<int>(cell >> shift & mask);
}

bool Flag(uint64_t cell, int shift) {
    return (cell >> shift & 1) != 0;
}

std::string ReceiptName(int number, const char *extension) {
    char name[48];
    std::snprintf(name, sizeof name, "receipt-%03d.%s", number, extension);
    return name;
}

int HighestReceiptNumber(const std::filesystem::path &folder) {
    static const std::regex kName("receipt-([0-9]+)\\.(png|txt)");
    int highest = 0;
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::smatch match;
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, match, kName) && match[1].length() < 9) {
            highest = std::max(highest, std::stoi(match[1].str()));
        }
    }
    return highest;
}

// The characters of UTF-16 text; a surrogate without its other half is U+FFFD.
template <typename Take>
void ForEachCharacter(std::u16string_view text, const Take &take) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0xD800 || unit > 0xDFFF) {
            take(char32_t{unit});
        } else if (unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            take(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
            ++i;
        } else {
            take(U'\uFFFD');
        }
    }
}

void AppendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Each thread that writes receipts keeps its compressor and buffers.
OneBitPngEncoder &Encoder() {
    thread_local OneBitPngEncoder encoder;
    return encoder;
}

}  // namespace

std::unique_ptr<ReceiptRenderer> ReceiptRenderer::Create(RendererOptions options,
                                                         std::string &error) {
    if (options.outDir.empty()) {
        error = "no folder for the receipts given";
        return nullptr;
    }
    std::error_code failure;
    std::filesystem::create_directories(options.outDir, failure);
    if (failure) {
        error = "cannot create the receipt folder " + options.outDir + ": " + failure.message();
        return nullptr;
    }
    std::unique_ptr<Glyphs> glyphs =
        Glyphs::Load(options.cjkFontFiles, options.latinFontFiles, error);
    if (!glyphs) {
        return nullptr;
    }
    const int first = HighestReceiptNumber(options.outDir) + 1;
    return std::unique_ptr<ReceiptRenderer>(
        new ReceiptRenderer(std::move(options), std::move(glyphs), first));
}

ReceiptRenderer::ReceiptRenderer(RendererOptions options, std::unique_ptr<Glyphs> glyphs,
                                 int firstNumber)
    : options_(std::move(options)),
      glyphs_(std::move(glyphs)),
      paperDots_(std::clamp(options_.paperDots, kMinPaperDots, kMaxPaperDots)),
      nextNumber_(firstNumber) {
    options_.maxPageDots = std::max(options_.maxPageDots, kMinPageDots);
    ForgetLines();
    StartPage();
    if (options_.writerThreads > 0) {
        writers_ = std::make_unique<WorkerPool>(
            options_.writerThreads,
            static_cast<size_t>(options_.writerThreads) * kWaitingReceiptsPerWriter);
    }
}

ReceiptRenderer::~ReceiptRenderer() {
    {
        const std::lock_guard lock(mutex_);
        FlushPendingLine();
        FinishReceipt();
    }
    writers_.reset();
}

void ReceiptRenderer::Report(const std::string &message) const {
    const std::lock_guard lock(reportMutex_);
    if (options_.report) {
        options_.report(message);
    } else {
        std::cerr << "virtual printer paper: " << message << '\n';
    }
}

void ReceiptRenderer::StartPage() {
    // The storage of the last page is kept: it never grows past the page bound, and a
    // fresh one would be asked of the system and cleared for every receipt.
    page_.Reset(paperDots_);
    page_.LimitRows(options_.maxPageDots);
    copies_.clear();
    kept_.clear();
    copiesInked_ = false;
    ++pageSerial_;
    transcript_.clear();
}

void ReceiptRenderer::PrintText(std::u16string_view text, const TextStyle &style) {
    const std::lock_guard lock(mutex_);
    AddText(text, style);
}

void ReceiptRenderer::Line::Clear() {
    cells.clear();
    pictures.clear();
    width = 0;
    height = 0;
    align = Align::Left;
    hash = 0;
}

template <typename Take>
void ReceiptRenderer::ForEachCell(std::u16string_view text, const TextStyle &style,
                                  const Take &take) {
    TextStyle s = style;
    s.widthMultiplier = std::clamp(s.widthMultiplier, 1, kMaxSizeMultiplier);
    s.heightMultiplier = std::clamp(s.heightMultiplier, 1, kMaxSizeMultiplier);
    const uint64_t styleBits = StyleBits(s);
    ForEachCharacter(text, [&](char32_t c) {
        // Control characters are the interpreter's; none of them puts ink on paper.
        if (c < 0x20 || c == 0x7F) {
            return;
        }
        // A C1 control can only come from a code-table byte that the table leaves
        // undefined (81, 8D, 8F, 90 and 9D of WPC1252, for one): the printer still gives
        // that byte its cell, blank, so the characters after it keep their columns.
        if (c >= 0x80 && c < 0xA0) {
            c = U' ';
        }
        const Dots &glyph = glyphs_->Cell(c, s.fontB);
        const int width = glyph.width() * s.widthMultiplier;
        const int height = glyph.height() * s.heightMultiplier;
        take(uint64_t{c} | uint64_t(width) << kWidthShift | uint64_t(height) << kHeightShift |
                 styleBits,
             width, height);
    });
}

void ReceiptRenderer::AddText(std::u16string_view text, const TextStyle &style) {
    const size_t tab = text.find(u'\t');
    if (tab != std::u16string_view::npos) {
        AddText(text.substr(0, tab), style);
        AddTab(style);
        AddText(text.substr(tab + 1), style);
        return;
    }
    ForEachCell(text, style, [this, &style](uint64_t cell, int width, int height) {
        // A character that does not fit goes to the next line, as on the printer.
        if (!pending_.cells.empty() && pending_.width + width > paperDots_) {
            PrintPendingLine(lineSpacing_);
        }
        pending_.Add(cell, width, height, style.align);
    });
}

void ReceiptRenderer::DiscardLine() {
    const std::lock_guard lock(mutex_);
    pending_.Clear();
}

void ReceiptRenderer::AddTab(const TextStyle &style) {
    // The printer's default tab stops stand every eight characters of the font in use; a
    // tab past the last one ends at the paper's edge, so the next character wraps. The
    // room it skips is blank, underlined or not, and one blank a character in the
    // transcript.
    constexpr int kTabColumns = 8;
    TextStyle blank = style;
    blank.underline = false;
    blank.emphasized = false;
    uint64_t space = 0;
    int unit = 0;
    int height = 0;
    ForEachCell(u" ", blank, [&](uint64_t cell, int width, int cellHeight) {
        space = cell & ~(kSizeMask << kWidthShift);
        unit = width;
        height = cellHeight;
    });
    if (unit <= 0) {
        return;
    }
    const int stop =
        std::min((pending_.width / (kTabColumns * unit) + 1) * kTabColumns * unit, paperDots_);
    while (pending_.width < stop) {
        const int width = std::min(unit, stop - pending_.width);
        pending_.Add(space | uint64_t(width) << kWidthShift, width, height, style.align);
    }
}

void ReceiptRenderer::LineFeed() {
    const std::lock_guard lock(mutex_);
    PrintPendingLine(lineSpacing_);
}

void ReceiptRenderer::SetLineSpacing(int dots) {
    const std::lock_guard lock(mutex_);
    lineSpacing_ = std::clamp(dots, 0, kMaxLineSpacingDots);
}

void ReceiptRenderer::FeedDots(int dots) {
    const std::lock_guard lock(mutex_);
    dots = std::max(dots, 0);
    if (!pending_.cells.empty()) {
        PrintPendingLine(dots);
        return;
    }
    TakeRows(dots);
}

void ReceiptRenderer::FlushPendingLine() {
    if (!pending_.cells.empty()) {
        PrintPendingLine(lineSpacing_);
    }
}

void ReceiptRenderer::PrintPendingLine(int feedDots) {
    // The two lines trade places, so that neither's storage is made anew for every line.
    std::swap(printing_, pending_);
    pending_.Clear();
    PrintCells(printing_, AlignedX(printing_.width, printing_.align), feedDots);
    printing_.Clear();
}

void ReceiptRenderer::PrintCells(const Line &line, int x, int feedDots) {
    const int lineHeight = line.height;
    // Lines of characters only; the paper is at most 2048 dots wide, and such a line at
    // most an enlarged cell tall.
    const bool remembered = !line.cells.empty() && line.pictures.empty();
    const uint64_t place = uint64_t(paperDots_) | uint64_t(x) << 16 | uint64_t(lineHeight) << 32;
    const size_t slot =
        remembered ? static_cast<size_t>(Mixed(line.hash, place) % kRememberedLineSlots) : 0;
    // A line printed before is its rows again, copied over the page's rows whole. The
    // slot may hold another line whose key hashed alike: only the whole key tells.
    const std::vector<uint64_t> &key = lines_[slot].key;
    if (remembered && key.size() == line.cells.size() + 1 && key.front() == place &&
        std::equal(line.cells.begin(), line.cells.end(), key.begin() + 1)) {
        RememberedLine &known = lines_[slot];
        const int top = TakeRows(std::max(feedDots, lineHeight), std::numeric_limits<int>::max());
        const int taken = page_.height() - top;
        if (known.keptFor != pageSerial_) {
            kept_.push_back(known.rows);
            known.keptFor = pageSerial_;
        }
        copies_.push_back(CopiedLine{top, lineHeight, known.rows.get()});
        if (taken > lineHeight) {
            copies_.push_back(CopiedLine{top + lineHeight, taken - lineHeight, nullptr});
        }
        copiesInked_ = copiesInked_ || known.inked;
        transcript_ += known.text;
        return;
    }
    const int top = TakeRows(std::max(feedDots, lineHeight));
    const size_t textFrom = transcript_.size();
    bool anyCharacter = line.cells.empty();
    for (const uint64_t cell : line.cells) {
        if (Flag(cell, kPictureShift)) {
            // Characters and pictures of different heights stand on one base line.
            const Dots &picture = *line.pictures[cell & kCharacterMask];
            page_.Draw(picture, x, top + lineHeight - picture.height());
            x += picture.width();
            continue;
        }
        anyCharacter = true;
        const auto character = static_cast<char32_t>(cell & kCharacterMask);
        const int width = Field(cell, kWidthShift, kSizeMask);
        const int y = top + lineHeight - Field(cell, kHeightShift, kSizeMask);
        const int scaleX = Field(cell, kWidthMultiplierShift, kMultiplierMask);
        const int scaleY = Field(cell, kHeightMultiplierShift, kMultiplierMask);
        const Dots &glyph = glyphs_->Cell(character, Flag(cell, kFontBShift));
        page_.Draw(glyph, x, y, scaleX, scaleY);
        if (Flag(cell, kEmphasizedShift)) {
            // Emphasis prints every dot twice, the second time one dot further right.
            page_.Draw(glyph, x + 1, y, scaleX, scaleY);
        }
        if (Flag(cell, kUnderlineShift)) {
            page_.FillRect(x, top + lineHeight - 1, width, 1);
        }
        x += width;
        AppendUtf8(transcript_, character);
    }
    // A line of pictures alone has no text line.
    if (anyCharacter) {
        transcript_ += '\n';
    }
    if (remembered) {
        RememberLine(slot, place, line, top, textFrom);
    }
}

namespace {

template <typename Rows>
size_t HeldBytes(const std::vector<uint64_t> &key, const Rows &rows, const std::string &text) {
    return key.capacity() * sizeof(uint64_t) + (rows ? rows->capacity() : 0) + text.capacity();
}

}  // namespace

void ReceiptRenderer::RememberLine(size_t slot, uint64_t place, const Line &cells, int top,
                                   size_t textFrom) {
    RememberedLine &line = lines_[slot];
    const size_t bytes = static_cast<size_t>(cells.height) * page_.stride();
    const size_t held = HeldBytes(line.key, line.rows, line.text);
    const size_t needed =
        (cells.cells.size() + 1) * sizeof(uint64_t) + bytes + (transcript_.size() - textFrom);
    if (linesBytes_ - held + needed > kRememberedLineBytes) {
        ForgetLines();
    } else {
        linesBytes_ -= held;
    }
    const uint8_t *rows = page_.row(top);
    line.key.assign(1, place);
    line.key.insert(line.key.end(), cells.cells.begin(), cells.cells.end());
    line.rows = std::make_shared<const std::vector<uint8_t>>(rows, rows + bytes);
    line.keptFor = 0;
    line.inked = page_.AnyDot(top, top + cells.height);
    line.text.assign(transcript_, textFrom);
    linesBytes_ += HeldBytes(line.key, line.rows, line.text);
}

void ReceiptRenderer::ForgetLines() {
    // Their storage goes too: a slot may have held a line far taller than those to come.
    lines_.assign(kRememberedLineSlots, RememberedLine{});
    linesBytes_ = 0;
}

int ReceiptRenderer::AlignedX(int width, Align align) const {
    switch (align) {
        case Align::Center:
            return std::max((paperDots_ - width) / 2, 0);
        case Align::Right:
            return std::max(paperDots_ - width, 0);
        case Align::Left:
            break;
    }
    return 0;
}

int ReceiptRenderer::TakeRows(int rows, int filledRows) {
    // Only a paper feed can ask for more than a page; the rest of it would be blank paper.
    rows = std::min(rows, options_.maxPageDots);
    if (page_.height() > 0 && page_.height() + rows > options_.maxPageDots) {
        // Said once a receipt: an endless stream would otherwise say it every page.
        if (Inked() && !splitReported_) {
            Report(ReceiptName(nextNumber_, "png") + " reached " +
                   std::to_string(options_.maxPageDots) +
                   " dots; the receipt goes on in the next pictures");
            splitReported_ = true;
        }
        FinishReceipt();
    }
    const int top = page_.height();
    page_.Grow(rows, filledRows);
    peakPageBytes_ = std::max(peakPageBytes_, page_.capacityBytes());
    return top;
}

void ReceiptRenderer::SetPrintWidth(int dots) {
    const std::lock_guard lock(mutex_);
    const int width = std::clamp(dots, kMinPaperDots, kMaxPaperDots);
    if (width != dots) {
        Report("print width " + std::to_string(dots) + " dots taken as " + std::to_string(width));
    }
    if (width == paperDots_) {
        return;
    }
    // Paper of another width is another roll: what was printed on the old one ends there.
    FlushPendingLine();
    FinishReceipt();
    splitReported_ = false;
    paperDots_ = width;
    StartPage();
}

void ReceiptRenderer::PrintRaster(int widthDots, int heightDots, const std::vector<uint8_t> &rows,
                                  int scaleX, int scaleY, Align align) {
    const std::lock_guard lock(mutex_);
    FlushPendingLine();
    if (widthDots <= 0 || heightDots <= 0) {
        return;
    }
    scaleX = std::clamp(scaleX, 1, kMaxPictureScale);
    scaleY = std::clamp(scaleY, 1, kMaxPictureScale);
    const size_t bytesPerRow = (static_cast<size_t>(widthDots) + 7) / 8;
    const int height = WholeRows(widthDots, heightDots, rows);
    const int printedWidth = widthDots * scaleX;
    if (printedWidth > paperDots_) {
        Report("picture " + std::to_string(printedWidth) + " dots wide cut to the paper's " +
               std::to_string(paperDots_));
    }
    const int left = AlignedX(printedWidth, align);
    for (int y = 0; y < height; ++y) {
        const int top = TakeRows(scaleY);
        page_.DrawRow(rows.data() + bytesPerRow * static_cast<size_t>(y), widthDots, left, top,
                      scaleX, scaleY);
    }
}

int ReceiptRenderer::WholeRows(int widthDots, int heightDots,
                               const std::vector<uint8_t> &rows) const {
    const size_t bytesPerRow = (static_cast<size_t>(widthDots) + 7) / 8;
    if (rows.size() >= bytesPerRow * static_cast<size_t>(heightDots)) {
        return heightDots;
    }
    const int height = static_cast<int>(rows.size() / bytesPerRow);
    Report("picture of " + std::to_string(heightDots) + " rows came with data for " +
           std::to_string(height));
    return height;
}

void ReceiptRenderer::AddBitImage(int widthDots, int heightDots, const std::vector<uint8_t> &rows,
                                  int scaleX, int scaleY, Align align) {
    const std::lock_guard lock(mutex_);
    if (widthDots <= 0 || heightDots <= 0) {
        return;
    }
    scaleX = std::clamp(scaleX, 1, kMaxPictureScale);
    scaleY = std::clamp(scaleY, 1, kMaxPictureScale);
    const int height = WholeRows(widthDots, heightDots, rows);
    // What passes the paper's edge is not printed; the line goes on after it, so that a
    // character that follows wraps. A band never needs more than a page.
    const int64_t printedWidth = int64_t{widthDots} * scaleX;
    const int room = std::max(paperDots_ - pending_.width, 0);
    if (printedWidth > room) {
        Report("bit image " + std::to_string(printedWidth) + " dots wide cut to the " +
               std::to_string(room) + " left on the line");
    }
    const int width = static_cast<int>(std::min<int64_t>(printedWidth, room));
    const int bandRows =
        static_cast<int>(std::min<int64_t>(int64_t{height} * scaleY, options_.maxPageDots));
    if (width <= 0 || bandRows <= 0) {
        return;
    }
    auto picture = std::make_shared<Dots>(width, bandRows);
    const size_t bytesPerRow = (static_cast<size_t>(widthDots) + 7) / 8;
    for (int y = 0; y * scaleY < bandRows; ++y) {
        picture->DrawRow(rows.data() + bytesPerRow * static_cast<size_t>(y), widthDots, 0,
                         y * scaleY, scaleX, scaleY);
    }
    pending_.Add(uint64_t{1} << kPictureShift | pending_.pictures.size(), width, bandRows, align);
    pending_.pictures.push_back(std::move(picture));
}

void ReceiptRenderer::PrintBarcode(int type, std::string_view data, int heightDots, int moduleWidth,
                                   int hri, Align align) {
    const std::lock_guard lock(mutex_);
    FlushPendingLine();
    const BarcodeEncoding symbol = EncodeBarcode(type, data);
    if (!symbol.printable) {
        Report("bar code not printed: " + symbol.refusal);
        return;
    }
    const int module = std::clamp(moduleWidth, 1, kMaxModuleWidth);
    const int height = std::clamp(heightDots, 1, kMaxBarHeight);
    const int width = static_cast<int>(symbol.modules.dark.size()) * module;
    if (width > paperDots_) {
        Report("bar code not printed: " + std::to_string(width) + " dots wide, the paper " +
               std::to_string(paperDots_));
        return;
    }
    const int left = AlignedX(width, align);
    const TextStyle hriStyle;
    Line hriLine;
    ForEachCell(QString::fromStdString(symbol.modules.hri).toStdU16String(), hriStyle,
                [&](uint64_t cell, int cellWidth, int cellHeight) {
                    hriLine.Add(cell, cellWidth, cellHeight, hriStyle.align);
                });
    const int hriLeft = std::max(left + (width - hriLine.width) / 2, 0);
    if (hri == 1 || hri == 3) {
        PrintCells(hriLine, hriLeft, kLineSpacingDots);
    }
    const int top = TakeRows(height);
    for (size_t i = 0; i < symbol.modules.dark.size(); ++i) {
        if (symbol.modules.dark[i]) {
            page_.FillRect(left + static_cast<int>(i) * module, top, module, height);
        }
    }
    if (hri == 2 || hri == 3) {
        PrintCells(hriLine, hriLeft, kLineSpacingDots);
    }
}

void ReceiptRenderer::PrintQr(std::string_view data, int moduleSize, char ecc, Align align) {
    const std::lock_guard lock(mutex_);
    FlushPendingLine();
    const QrEncoding symbol = EncodeQr(data, ecc);
    if (!symbol.printable) {
        Report("QR code not printed: " + symbol.refusal);
        return;
    }
    const int module = std::clamp(moduleSize, 1, kMaxQrModule);
    const int modules = symbol.modules.width;
    const int size = modules * module;
    if (size > paperDots_) {
        Report("QR code not printed: " + std::to_string(size) + " dots wide, the paper " +
               std::to_string(paperDots_));
        return;
    }
    const int left = AlignedX(size, align);
    const int top = TakeRows(size);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            if (symbol.modules.dark[static_cast<size_t>(y) * modules + x]) {
                page_.FillRect(left + x * module, top + y * module, module, module);
            }
        }
    }
}

void ReceiptRenderer::PrintSelfTest(const PrinterState &state) {
    const std::lock_guard lock(mutex_);
    FlushPendingLine();
    TextStyle title;
    title.align = Align::Center;
    title.emphasized = true;
    title.widthMultiplier = 2;
    title.heightMultiplier = 2;
    AddText(u"SELF-TEST", title);
    PrintPendingLine(kLineSpacingDots);
    PrintPendingLine(kLineSpacingDots);
    const TextStyle plain;
    for (const std::string &line : SelfTestLines(state)) {
        AddText(QString::fromStdString(line).toStdU16String(), plain);
        PrintPendingLine(kLineSpacingDots);
    }
}

void ReceiptRenderer::Cut() {
    const std::lock_guard lock(mutex_);
    FlushPendingLine();
    FinishReceipt();
    splitReported_ = false;
}

void ReceiptRenderer::EndOfJob() {
    const std::lock_guard lock(mutex_);
    FlushPendingLine();
    FinishReceipt();
    splitReported_ = false;
}

void ReceiptRenderer::FinishReceipt() {
    if (Inked()) {
        WriteReceipt();
    }
    StartPage();
}

bool ReceiptRenderer::Inked() const {
    if (copiesInked_) {
        return true;
    }
    // The rows of the copied lines hold what earlier receipts left there.
    int from = 0;
    for (const CopiedLine &copy : copies_) {
        if (page_.AnyDot(from, copy.top)) {
            return true;
        }
        from = copy.top + copy.height;
    }
    return page_.AnyDot(from, page_.height());
}

void ReceiptRenderer::WriteReceipt() {
    const int number = nextNumber_++;
    if (!writers_) {
        WriteFiles(number, page_, copies_, transcript_);
        return;
    }
    // The writer takes the page itself; the next receipt is drawn on the storage of one
    // already written, so no page is copied or made anew for every receipt.
    Sheet sheet{std::move(page_), std::move(copies_), std::move(kept_)};
    {
        const std::lock_guard lock(spareMutex_);
        if (!sparePages_.empty()) {
            page_ = std::move(sparePages_.back().page);
            copies_ = std::move(sparePages_.back().copies);
            kept_ = std::move(sparePages_.back().kept);
            sparePages_.pop_back();
        }
    }
    ++unwritten_;
    writers_->Submit(
        [this, number, sheet = std::move(sheet), transcript = std::move(transcript_)]() mutable {
            WriteFiles(number, sheet.page, sheet.copies, transcript);
            sheet.kept.clear();
            {
                // Only as many pages as the writers hold at once ever come back.
                const std::lock_guard lock(spareMutex_);
                sparePages_.push_back(std::move(sheet));
            }
            const bool lastOfRun = --unwritten_ == 0;
            if (++writtenSinceTrim_ >= kReceiptsBeforeGivingBack && lastOfRun) {
                GiveBackMemory();
            }
        });
}

void ReceiptRenderer::GiveBackMemory() {
    writtenSinceTrim_ = 0;
    {
        const std::lock_guard lock(spareMutex_);
        sparePages_.clear();
    }
    GiveBackFreeHeap();
}

void ReceiptRenderer::WriteFiles(int number, Dots &page, std::vector<CopiedLine> &copies,
                                 const std::string &transcript) {
    for (const CopiedLine &copy : copies) {
        uint8_t *rows = page.data() + static_cast<size_t>(copy.top) * page.stride();
        const size_t bytes = static_cast<size_t>(copy.height) * page.stride();
        if (copy.rows != nullptr) {
            std::memcpy(rows, copy.rows->data(), bytes);
        } else {
            std::memset(rows, 0, bytes);
        }
    }
    copies.clear();
    const std::filesystem::path folder(options_.outDir);
    const std::string picturePath = (folder / ReceiptName(number, "png")).string();
    const std::string textPath = (folder / ReceiptName(number, "txt")).string();
    const std::string &picture =
        Encoder().Encode(page.width(), page.height(), page.stride(), page.data());
    std::string error =
        picture.empty() ? "cannot compress " + picturePath : WriteWholeFile(picturePath, picture);
    if (error.empty()) {
        error = WriteWholeFile(textPath, transcript);
    }
    if (!error.empty()) {
        Report("receipt " + std::to_string(number) + " lost: " + error);
        return;
    }
    const std::lock_guard lock(writtenMutex_);
    ++writtenCount_;
    if (number > lastWrittenNumber_) {
        lastWrittenNumber_ = number;
        lastWritten_ = picturePath;
    }
}

void ReceiptRenderer::WhenWritten(std::function<void()> done) {
    if (writers_) {
        writers_->WhenDone(std::move(done));
    } else {
        done();
    }
}

int ReceiptRenderer::WrittenReceiptCount() const {
    if (writers_) {
        writers_->Wait();
    }
    const std::lock_guard lock(writtenMutex_);
    return writtenCount_;
}

std::string ReceiptRenderer::LastWrittenReceipt() const {
    if (writers_) {
        writers_->Wait();
    }
    const std::lock_guard lock(writtenMutex_);
    return lastWritten_;
}

size_t ReceiptRenderer::PeakPageBytes() const {
    const std::lock_guard lock(mutex_);
    return peakPageBytes_;
}

size_t ReceiptRenderer::PageBytesBound() const {
    const std::lock_guard lock(mutex_);
    return static_cast<size_t>(page_.stride()) * options_.maxPageDots;
}

int ReceiptWriterThreads() {
    constexpr int kFewest = 6;
    constexpr int kMost = 10;
    constexpr int kOtherBusyThreads = 2;  // reading, drawing
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - kOtherBusyThreads, kFewest, kMost);
}

std::unique_ptr<PrintSink> MakeReceiptRenderer(const std::string &outDir, std::string *error) {
    RendererOptions options;
    options.outDir = outDir;
    options.writerThreads = ReceiptWriterThreads();
    std::string reason;
    std::unique_ptr<ReceiptRenderer> renderer = ReceiptRenderer::Create(options, reason);
    if (!renderer && error != nullptr) {
        *error = reason;
    }
    return renderer;
}

}  // namespace vprinter
