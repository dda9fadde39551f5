#pragma once

#include "tools/virtual-printer/PrintSink.h"
#include "tools/virtual-printer/WorkerPool.h"
#include "tools/virtual-printer/render/Dots.h"
#include "tools/virtual-printer/render/Glyphs.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vprinter {

// 72 mm of 203 dpi paper.
inline constexpr int kDefaultPaperDots = 576;
inline constexpr int kMinPaperDots = 8;
inline constexpr int kMaxPaperDots = 2048;
// A receipt longer than this (2 m of paper) is written out and continued on the next
// receipt, so that an endless stream never holds more than one such page in memory.
inline constexpr int kDefaultMaxPageDots = 16000;
// The default line spacing (ESC 2) a line feed moves the paper by, in dots.
inline constexpr int kLineSpacingDots = kDefaultLineSpacingDots;
// ESC 3 takes one byte.
inline constexpr int kMaxLineSpacingDots = 255;

struct RendererOptions {
    std::string outDir;
    int paperDots = kDefaultPaperDots;
    // Taken as at least 2832 rows, the tallest QR symbol.
    int maxPageDots = kDefaultMaxPageDots;
    std::vector<std::string> cjkFontFiles = DefaultCjkFontFiles();
    std::vector<std::string> latinFontFiles = DefaultLatinFontFiles();
    // Told what the paper shows differently from what was sent: refused symbols,
    // clipped or split pages, files that could not be written. Standard error when empty.
    // Called with the renderer busy, one message at a time, from the thread that found
    // it: it must not call the renderer back.
    std::function<void(const std::string &)> report;
    // Threads that compress and write the finished receipts while the next ones are
    // drawn; with none, the call that finishes a receipt writes it.
    int writerThreads = 0;
};

// The writers the virtual printer gives its paper: a text receipt takes a writer some ten
// times as long to compress and write as it takes to draw, so up to ten keep the drawing
// busy where there are cores for them besides the reading and drawing threads; six at
// the least, as writers also wait on the disk. Beyond ten, writers in one folder slow
// each other down.
int ReceiptWriterThreads();

// The virtual printer's paper roll. Every receipt (up to a cut or the end of a job)
// becomes receipt-NNN.png, one pixel a dot, and beside it receipt-NNN.txt with its
// printed text lines in UTF-8, one per printed line (a line the paper wraps becomes
// several). The .txt is written last, so its appearance means the receipt is complete.
// Receipts with no dot at all (only feeds) leave no file. Numbering continues after the
// highest receipt already in the folder. Calls may come from several threads; they
// are taken one at a time. With writer threads, a receipt's files appear a little after
// the call that finished it: WhenWritten tells when they are there.
class ReceiptRenderer final : public PrintSink {
  public:
    // Null with the reason in error when the folder cannot be made, no QGuiApplication
    // exists or no suitable font loads.
    static std::unique_ptr<ReceiptRenderer> Create(RendererOptions options, std::string &error);
    // Writes the receipt in progress.
    ~ReceiptRenderer() override;

    void PrintText(std::u16string_view text, const TextStyle &style) override;
    void LineFeed() override;
    void SetLineSpacing(int dots) override;
    void DiscardLine() override;
    void FeedDots(int dots) override;
    void SetPrintWidth(int dots) override;
    void PrintRaster(int widthDots, int heightDots, const std::vector<uint8_t> &rows, int scaleX,
                     int scaleY, Align align) override;
    void AddBitImage(int widthDots, int heightDots, const std::vector<uint8_t> &rows, int scaleX,
                     int scaleY, Align align) override;
    void PrintBarcode(int type, std::string_view data, int heightDots, int moduleWidth, int hri,
                      Align align) override;
    void PrintQr(std::string_view data, int moduleSize, char ecc, Align align) override;
    void PrintSelfTest(const PrinterState &state) override;
    void Cut() override;
    void EndOfJob() override;
    void WhenWritten(std::function<void()> done) override;

    // How many pictures have been written, and the path of the last one (empty before
    // the first), once every receipt finished so far is written; nothing is kept per
    // receipt, so a long run holds no more than a short one.
    int WrittenReceiptCount() const;
    std::string LastWrittenReceipt() const;
    // The most memory the page picture has held, and the most it may hold on paper of
    // the current width.
    size_t PeakPageBytes() const;
    size_t PageBytesBound() const;

  private:
    // A line of cells as it is built: each cell one word, with its character, its size in
    // dots and its style (see ReceiptRenderer.cpp), or the number of a band of a bit
    // image among the line's pictures.
    struct Line {
        std::vector<uint64_t> cells;
        std::vector<std::shared_ptr<const Dots>> pictures;
        int width = 0;
        int height = 0;  // of the tallest cell
        // Of the line's first cell: ESC a acts at the start of a line.
        Align align = Align::Left;
        // Of the cells, for finding the line among those printed before.
        uint64_t hash = 0;

        void Add(uint64_t cell, int cellWidth, int cellHeight, Align cellAlign) {
            if (cells.empty()) {
                align = cellAlign;
            }
            cells.push_back(cell);
            width += cellWidth;
            height = std::max(height, cellHeight);
            hash = Mixed(hash, cell);
        }
        void Clear();
    };
    // A hash with one word more in it.
    static uint64_t Mixed(uint64_t hash, uint64_t word) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
        return hash ^ hash >> 29;
    }

    // A line printed before, or the blank paper fed after it, on a receipt: its rows of
    // the page are left as they are, and the writer copies the line onto them or clears
    // them. The drawing then never writes those rows, which the writer would have to take
    // from the drawing's thread again.
    struct CopiedLine {
        int top;
        int height;
        const std::vector<uint8_t> *rows;  // null: blank
    };
    using SharedRows = std::shared_ptr<const std::vector<uint8_t>>;
    // A receipt's page with the lines to copy onto it, and the rows those lines copy,
    // each once: held a receipt, not a line, as the threads would contend for the count.
    struct Sheet {
        Dots page;
        std::vector<CopiedLine> copies;
        std::vector<SharedRows> kept;
    };

    ReceiptRenderer(RendererOptions options, std::unique_ptr<Glyphs> glyphs, int firstNumber);

    void Report(const std::string &message) const;
    void AddText(std::u16string_view text, const TextStyle &style);
    void AddTab(const TextStyle &style);
    void PrintPendingLine(int feedDots);
    void PrintCells(const Line &line, int x, int feedDots);
    // Keeps the line just drawn at top, its text from textFrom of the transcript, in
    // its slot.
    void RememberLine(size_t slot, uint64_t place, const Line &line, int top, size_t textFrom);
    void ForgetLines();
    // The cells of the characters of text that put ink on paper, one by one, to take
    // with their width and height.
    template <typename Take>
    void ForEachCell(std::u16string_view text, const TextStyle &style, const Take &take);
    void FlushPendingLine();
    // Starts a new page first when rows more would pass the page bound. The rows are
    // white, but for the first filledRows, which the caller has filled whole (copied
    // lines and their feed, filled by the writer).
    int TakeRows(int rows, int filledRows = 0);
    int AlignedX(int width, Align align) const;
    // The rows of a picture that its data hold whole; a shortfall is reported.
    int WholeRows(int widthDots, int heightDots, const std::vector<uint8_t> &rows) const;
    void FinishReceipt();
    void WriteReceipt();
    // Whether the receipt in progress has a dot, drawn or copied.
    bool Inked() const;
    // Writes the files of a finished receipt, its copied lines put on its page first; on
    // a writer thread, or the caller's without.
    void WriteFiles(int number, Dots &page, std::vector<CopiedLine> &copies,
                    const std::string &transcript);
    // With the writers idle after a run of receipts: gives the system back the pages
    // kept for more and what the run left free in the heap.
    void GiveBackMemory();
    void StartPage();

    mutable std::mutex mutex_;
    mutable std::mutex reportMutex_;
    RendererOptions options_;
    std::unique_ptr<Glyphs> glyphs_;
    int paperDots_;
    Dots page_;
    std::vector<CopiedLine> copies_;
    std::vector<SharedRows> kept_;
    bool copiesInked_ = false;  // one of them has a dot
    uint64_t pageSerial_ = 0;   // counts the pages begun
    std::string transcript_;
    Line pending_;
    Line printing_;  // the line being put on the page
    // Lines of characters as printed: the same line printed again (a receipt sent again
    // and again, its rules and totals) is copied instead of drawn. Each line has one slot,
    // picked by the hash of its cells and place; a line that hashes alike takes another's
    // slot over. Forgotten all at once when they would hold more than a bound.
    struct RememberedLine {
        // What the line looks like depends on these only: its place (the paper's width,
        // where it starts, its height) and its cells. Empty: a free slot.
        std::vector<uint64_t> key;
        // Never changed once made: the receipts that copy it may still be on their way.
        SharedRows rows;
        bool inked = false;
        uint64_t keptFor = 0;  // the page whose kept_ holds the rows
        std::string text;
    };
    std::vector<RememberedLine> lines_;
    size_t linesBytes_ = 0;
    int lineSpacing_ = kLineSpacingDots;
    int nextNumber_;
    // What has been written, by whichever thread wrote it.
    mutable std::mutex writtenMutex_;
    int writtenCount_ = 0;
    int lastWrittenNumber_ = 0;
    std::string lastWritten_;
    // The receipt in progress has already passed the page bound and said so.
    bool splitReported_ = false;
    size_t peakPageBytes_ = 0;
    // Pages the writers are done with, for the receipts to come.
    std::mutex spareMutex_;
    std::vector<Sheet> sparePages_;
    // Receipts handed to the writers and not yet written, and those written since the
    // memory that a run of them took was last given back.
    std::atomic<int> unwritten_ = 0;
    std::atomic<int> writtenSinceTrim_ = 0;
    // Last, so that it is gone, every receipt written, before what writing uses.
    std::unique_ptr<WorkerPool> writers_;
};

// The paper roll for the virtual printer's --out folder; null when it cannot work, with
// the reason in *error when error is given.
std::unique_ptr<PrintSink> MakeReceiptRenderer(const std::string &outDir,
                                               std::string *error = nullptr);

}  // namespace vprinter
