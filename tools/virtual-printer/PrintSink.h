#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vprinter {

struct PrinterState;

enum class Align { Left = 0, Center = 1, Right = 2 };

// The line spacing at power-on, after ESC 2 and after ESC @, in dots.
inline constexpr int kDefaultLineSpacingDots = 30;

// What a printed character looks like at the moment it is received.
struct TextStyle {
    bool fontB = false;  // font A 12x24, font B 9x17
    int widthMultiplier = 1;
    int heightMultiplier = 1;
    bool emphasized = false;
    bool underline = false;
    Align align = Align::Left;
};

// The paper side of the virtual printer: the stream interpreter decodes commands and
// calls these in order; a renderer turns them into receipt pictures.
class PrintSink {
  public:
    virtual ~PrintSink() = default;

    // Characters already decoded from the active code page; added to the current line. A
    // tab (U+0009) moves on to the next tab stop.
    virtual void PrintText(std::u16string_view text, const TextStyle &style) = 0;
    // LF: prints the current line and moves the paper on by the line spacing, or by the
    // line's height when that is taller.
    virtual void LineFeed() = 0;
    // ESC 2, ESC 3 n and ESC @: the line spacing of the lines that follow, in dots. The
    // printer keeps one, whichever link it came by.
    virtual void SetLineSpacing(int dots) = 0;
    // ESC @: the printer clears its print buffer, so the characters of a line not yet
    // printed are lost.
    virtual void DiscardLine() {}
    // ESC J n and similar: prints the current line and feeds n dots.
    virtual void FeedDots(int dots) = 0;
    virtual void SetPrintWidth(int dots) = 0;
    // Rows of widthDots dots, packed row after row, most significant bit first,
    // (widthDots + 7) / 8 bytes a row; each dot scaled by scaleX x scaleY.
    virtual void PrintRaster(int widthDots, int heightDots, const std::vector<uint8_t> &rows,
                             int scaleX, int scaleY, Align align) = 0;
    // ESC *: a band of a bit image, packed as for PrintRaster, put on the current line
    // after what the line already holds; it is printed with the line.
    virtual void AddBitImage(int widthDots, int heightDots, const std::vector<uint8_t> &rows,
                             int scaleX, int scaleY, Align align) = 0;
    // GS k type m (0-6 as function A, 65-73 as function B), with GS h height and GS w
    // module width; hri is the GS H position (0 none, 1 above, 2 below, 3 both).
    virtual void PrintBarcode(int type, std::string_view data, int heightDots, int moduleWidth,
                              int hri, Align align) = 0;
    // GS ( k print of the stored symbol; ecc is 'L', 'M', 'Q' or 'H'.
    virtual void PrintQr(std::string_view data, int moduleSize, char ecc, Align align) = 0;
    // The self-test page with the printer's current state.
    virtual void PrintSelfTest(const PrinterState &state) = 0;
    // Ends the current receipt (a cut, or an idle connection that ended).
    virtual void Cut() = 0;
    virtual void EndOfJob() = 0;
    // Calls done once what the calls so far put on paper is written out: at once when
    // nothing is on its way, else later, perhaps from another thread.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): a sink that writes later keeps it
    virtual void WhenWritten(std::function<void()> done) { done(); }
};

}  // namespace vprinter
