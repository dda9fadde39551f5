/*
 * Defines the printer's command set as a table in which each row joins a byte prefix, a shape that
 * tells where the command ends, and a handler that carries it out and returns its log text.
 * Measure must report a command Complete before its handler runs, since many handlers index the
 * body without checking its size again. Handlers work on a shared Context: they update the style
 * and printer state, queue reply bytes, raise the stateChanged and printed marks, and draw through
 * the sink. The sink may be null, in which case state, replies and log texts are still produced.
 * Text between commands goes through PrintTextRun, which uses the code page and style that earlier
 * commands left.
 */
#include "tools/virtual-printer/CommandTable.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "tools/virtual-printer/CodePages.h"
#include "tools/virtual-printer/LogText.h"
#include "tools/virtual-printer/Status.h"

namespace vprinter {

namespace {

// ---------------------------------------------------------------------------------------
// Measuring

constexpr Extent Complete(size_t length) {
    // The length counts from the first byte of the prefix, so measures add prefixLength to
    // whatever they find in the bytes after it.
    return {ExtentKind::Complete, length, ""};
}
// The length of 0 carries no information: more bytes must arrive before the command can be judged.
constexpr Extent NeedMore() {
    return {ExtentKind::NeedMore, 0, ""};
}
// The length covers the part already judged to be wrong, often just the prefix and one parameter,
// and not the data that may follow. The problem text is kept as a pointer, so it should be a
// string literal.
constexpr Extent Malformed(size_t length, const char *problem) {
    return {ExtentKind::Malformed, length, problem};
}

// Goes from the last byte to the first, since the last one weighs most: 02 01 gives 1, then 1 *
// 256 + 2 = 258. It takes counts of one, two or four bytes alike.
size_t LittleEndian(std::span<const uint8_t> bytes) {
    size_t value = 0;
    for (size_t i = bytes.size(); i > 0; --i) {
        value = (value << 8) | bytes[i - 1];
    }
    return value;
}

// A run of NUL bytes: padding that the program appends to many blocks. A file of zeros
// sent whole, or a serial link that hands them over one by one, would otherwise pile up
// unlogged; the run is taken in pieces of at most kMaxNulRun bytes, cut at the same
// places however the bytes arrive.
Extent MeasureNulRun(std::span<const uint8_t> rest, size_t prefixLength, bool final) {
    // The prefix is itself a NUL of the run, so it uses up part of the limit.
    const size_t most = kMaxNulRun - prefixLength;
    size_t run = 0;
    while (run < rest.size() && run < most && rest[run] == kNul) {
        ++run;
    }
    // A full piece is complete whatever comes next. This test must precede the one for the end of
    // the data, or a piece that ends exactly there would wait for bytes it does not need.
    if (run == most) {
        return Complete(prefixLength + run);
    }
    // A shorter run that reaches the end of what arrived may go on in the next bytes.
    return run == rest.size() && !final ? NeedMore() : Complete(prefixLength + run);
}

// GS T takes its position byte only when one follows; the logo windows send the two
// bytes 1D 54 alone, directly followed by the next command.
Extent MeasureGsT(std::span<const uint8_t> rest, size_t prefixLength, bool final) {
    // With no byte after the prefix it cannot be told yet whether a position follows, unless the
    // stream has ended; then the bare form is accepted.
    if (rest.empty()) {
        return final ? Complete(prefixLength) : NeedMore();
    }
    // Just 0, 1, 48 and 49 count as a position. Any other byte is left in the stream as the start
    // of what comes next, so 1D 54 1B 40 is GS T followed by ESC @.
    const uint8_t n = rest[0];
    const bool hasPosition = n == 0 || n == 1 || n == 48 || n == 49;
    return Complete(prefixLength + (hasPosition ? 1 : 0));
}

// The cut functions that carry a second byte, the feed distance. MeasureGsV and Cut both ask here,
// so the length that was measured and the bytes that are read cannot drift apart.
bool CutTakesFeed(uint8_t m) {
    return m == 65 || m == 66 || m == 97 || m == 98 || m == 103 || m == 104;
}

Extent MeasureGsV(std::span<const uint8_t> rest, size_t prefixLength, bool) {
    if (rest.empty()) {
        return NeedMore();
    }
    const uint8_t m = rest[0];
    if (m == 0 || m == 1 || m == 48 || m == 49) {
        return Complete(prefixLength + 1);
    }
    if (CutTakesFeed(m)) {
        return rest.size() < 2 ? NeedMore() : Complete(prefixLength + 2);
    }
    // Besides the prefix, just the function byte is given up, so the bytes behind it can be read
    // again.
    return Malformed(prefixLength + 1, "unknown cut function");
}

// The most data bytes a NUL-ended barcode may have. It equals the largest value of the one-byte
// count in the other form.
constexpr size_t kMaxBarcodeData = 255;

// A text-ended command whose end has not come when the stream goes quiet costs only its
// head: the bytes after it are read again as what they are, not dropped with it.
Extent MeasureGsK(std::span<const uint8_t> rest, size_t prefixLength, bool final) {
    if (rest.empty()) {
        return NeedMore();
    }
    const uint8_t m = rest[0];
    if (m <= 6) {
        // Index 0 holds the barcode system, so up to 255 data bytes and their NUL fill indexes 1
        // to 256, which makes the limit 257. A NUL further on is not looked for.
        const size_t limit = std::min(rest.size(), 1 + kMaxBarcodeData + 1);
        for (size_t i = 1; i < limit; ++i) {
            if (rest[i] == kNul) {
                return Complete(prefixLength + i + 1);
            }
        }
        // No NUL within the full window can no longer be cured by more bytes; at the end of the
        // stream a shorter window is just as hopeless.
        if (rest.size() >= 1 + kMaxBarcodeData + 1 || final) {
            return Malformed(prefixLength + 1, "barcode data without its closing NUL");
        }
        return NeedMore();
    }
    // Systems 65 to 73 state their length in the byte after the system, so their data may contain
    // NUL. A count of 0 is accepted and gives a command with no data.
    if (m >= 65 && m <= 73) {
        if (rest.size() < 2) {
            return NeedMore();
        }
        const size_t total = prefixLength + 2 + rest[1];
        return prefixLength + rest.size() < total ? NeedMore() : Complete(total);
    }
    return Malformed(prefixLength + 1, "unknown barcode system");
}

Extent MeasureRasterImage(std::span<const uint8_t> rest, size_t prefixLength, bool) {
    if (rest.size() < 5) {
        return NeedMore();
    }
    // Width in bytes times height in rows, widened to size_t before multiplying: two 16-bit
    // numbers can give 65535 * 65535 = 4294836225, too much for a 32-bit int.
    const size_t data = size_t{FromLowHigh(rest[1], rest[2])} * FromLowHigh(rest[3], rest[4]);
    // Judged from the five header bytes alone, so a mistaken header is refused at once instead of
    // holding back the stream while the declared bytes are awaited.
    if (data > kMaxCommandBytes) {
        return Malformed(prefixLength + 5, "image larger than the printer takes");
    }
    const size_t total = prefixLength + 5 + data;
    return prefixLength + rest.size() < total ? NeedMore() : Complete(total);
}

Extent MeasureNvLogos(std::span<const uint8_t> rest, size_t prefixLength, bool) {
    if (rest.empty()) {
        return NeedMore();
    }
    // Byte 0 is the number of logos, and pos runs from one logo header to the next. A single logo
    // of 1 by 1 takes 4 header bytes and 8 data bytes, so pos goes from 1 to 13 and the command is
    // 2 + 13 = 15 bytes long.
    size_t pos = 1;
    for (int image = 0; image < rest[0]; ++image) {
        if (rest.size() < pos + 4) {
            return NeedMore();
        }
        const size_t data = size_t{FromLowHigh(rest[pos], rest[pos + 1])} *
                            FromLowHigh(rest[pos + 2], rest[pos + 3]) * 8;
        // This may move pos beyond what has arrived. The next turn then stops at its size check
        // before reading a header there, and after the last logo the return below makes the same
        // check.
        pos += 4 + data;
        // Tested after each logo, so the sum stays bounded even when 255 logos of the largest size
        // are declared.
        if (pos > kMaxCommandBytes) {
            return Malformed(prefixLength + 1, "logos larger than the printer takes");
        }
    }
    return rest.size() < pos ? NeedMore() : Complete(prefixLength + pos);
}

// The mode is judged as soon as it arrives, so that a wrong one costs only its head
// even when the stream ends right after it.
Extent MeasureBitImage(std::span<const uint8_t> rest, size_t prefixLength, bool) {
    if (rest.empty()) {
        return NeedMore();
    }
    const uint8_t m = rest[0];
    size_t perColumn = 0;
    if (m == 0 || m == 1) {
        // Bytes for each column: one for the 8-dot modes, three for the 24-dot modes. Mode 33 with
        // 100 columns thus has 300 data bytes after its three parameter bytes.
        perColumn = 1;
    } else if (m == 32 || m == 33) {
        perColumn = 3;
    } else {
        return Malformed(prefixLength + 1, "unknown bit-image mode");
    }
    if (rest.size() < 3) {
        return NeedMore();
    }
    const size_t total = prefixLength + 3 + perColumn * FromLowHigh(rest[1], rest[2]);
    return prefixLength + rest.size() < total ? NeedMore() : Complete(total);
}

// GS * x y: x * 8 columns of y bytes each.
Extent MeasureDownloadedImage(std::span<const uint8_t> rest, size_t prefixLength, bool) {
    if (rest.size() < 2) {
        return NeedMore();
    }
    const size_t total = prefixLength + 2 + size_t{rest[0]} * rest[1] * 8;
    return prefixLength + rest.size() < total ? NeedMore() : Complete(total);
}

// The QR commands of the program's QR window: 1D 28 6B 30 fn with fn 67 (size), 69
// (error correction), 80 (store, kL kH and k bytes) and 81 (print).
constexpr uint8_t kShortQrMarker = 0x30;
// These values stand in the function byte of the short form, while the standard form handled in Qr
// uses the decimal numbers 67, 69, 80 and 81 for the same jobs.
constexpr uint8_t kShortQrSize = 0x67;
constexpr uint8_t kShortQrEcc = 0x69;
constexpr uint8_t kShortQrStore = 0x80;
constexpr uint8_t kShortQrPrint = 0x81;

// Tells the short form from the standard one, whose first two bytes are a length. The pair 30 67
// would also be the length 26416 in the standard form; it is taken as the short form. MeasureQr
// and Qr both rely on this test and must agree, or the handler would read its parameters at the
// wrong places.
bool IsShortQr(std::span<const uint8_t> rest) {
    return rest.size() >= 2 && rest[0] == kShortQrMarker &&
           (rest[1] == kShortQrSize || rest[1] == kShortQrEcc || rest[1] == kShortQrStore ||
            rest[1] == kShortQrPrint);
}

Extent MeasureQr(std::span<const uint8_t> rest, size_t prefixLength, bool) {
    if (rest.size() < 2) {
        return NeedMore();
    }
    size_t total = 0;
    // In the short form the total counts the marker and the function byte: 3 with one parameter, 2
    // for print, and 4 + k for a store with its two count bytes.
    if (IsShortQr(rest)) {
        switch (rest[1]) {
            case kShortQrSize:
            case kShortQrEcc:
                total = 3;
                break;
            case kShortQrPrint:
                total = 2;
                break;
            default:
                if (rest.size() < 4) {
                    return NeedMore();
                }
                total = 4 + FromLowHigh(rest[2], rest[3]);
                break;
        }
    } else {
        // The standard form begins with a two-byte length that does not count itself.
        total = 2 + FromLowHigh(rest[0], rest[1]);
    }
    return rest.size() < total ? NeedMore() : Complete(prefixLength + total);
}

// ---------------------------------------------------------------------------------------
// Describing

std::string Number(int value) {
    return std::to_string(value);
}

// Builds the head of a log line, such as "ESC a 1", from the name and up to args parameter bytes
// in decimal. The loop also stops at the end of the command, so a shorter one lists just the bytes
// it has.
std::string Mnemonic(const char *name, const Command &c, int args) {
    std::string text = name;
    for (int i = 0; i < args && c.prefixLength + static_cast<size_t>(i) < c.bytes.size(); ++i) {
        text += ' ';
        text += Number(c.arg(static_cast<size_t>(i)));
    }
    return text;
}

std::string Dotted(std::span<const uint8_t> a) {
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    return text;
}

// Copies exactly four bytes; the measured shape must have made sure that they are there.
void CopyAddress(std::array<uint8_t, 4> &to, std::span<const uint8_t> from) {
    std::copy_n(from.begin(), 4, to.begin());
}

const char *OnOff(bool on) {
    return on ? "on" : "off";
}

// ---------------------------------------------------------------------------------------
// Acting

void Changed(Context &c) {
    // Raised by handlers that alter the printer's settings or counters in c.state. Style and
    // barcode settings sit in the context itself and change without it.
    c.stateChanged = true;
}

// Raised whether or not a sink is attached, so a run without pictures reports printing just as one
// with them does.
void Printed(Context &c) {
    c.printed = true;
}

Meaning LineFeed(Context &c, const Command &) {
    if (c.sink != nullptr) {
        c.sink->LineFeed();
    }
    Printed(c);
    return "LF: print and line feed";
}

Meaning CarriageReturn(Context &, const Command &) {
    return "CR: carriage return, ignored";
}

Meaning Tab(Context &c, const Command &) {
    // A tab goes to the sink as an ordinary character in the current style; where the next stop
    // lies is left to the sink.
    if (c.sink != nullptr) {
        c.sink->PrintText(u"\t", c.style);
    }
    return "HT: horizontal tab";
}

Meaning FormFeed(Context &c, const Command &) {
    // There is no page mode here, so a form feed acts on the paper like a line feed.
    if (c.sink != nullptr) {
        c.sink->LineFeed();
    }
    Printed(c);
    return "FF: print and return to standard mode";
}

Meaning Cancel(Context &, const Command &) {
    return "CAN: cancel page data, ignored";
}

Meaning NulRun(Context &, const Command &command) {
    // The length of the whole command counts the NUL of the prefix as well, so it is the length of
    // the run.
    const size_t run = command.bytes.size();
    return run == 1 ? "NUL: padding, ignored"
                    : "NUL x" + Number(static_cast<int>(run)) + ": padding, ignored";
}

// Appends to the replies already queued, so several requests handled in a row are answered in
// order, and returns the same bytes as text for the log.
std::string Reply(Context &c, std::span<const uint8_t> bytes) {
    c.reply.insert(c.reply.end(), bytes.begin(), bytes.end());
    return HexBytes(bytes);
}

Meaning RealTime(Context &c, const Command &command) {
    // The head is made first because both outcomes share it. An unknown kind queues no byte at
    // all, so the log line is the one trace of the request.
    const std::string head = Mnemonic("DLE EOT", command, 1);
    uint8_t reply = 0;
    if (!RealTimeStatus(command.arg(0), c.state.status, reply)) {
        return head + ": unknown status kind, not answered";
    }
    return head + ": real-time status, answered " + Reply(c, {&reply, 1});
}

Meaning StatusRequest(Context &c, const Command &command) {
    // The reply is built from the entire state rather than from the status conditions alone, as
    // the one-byte answers of DLE EOT and GS r are.
    const std::vector<uint8_t> bytes = StatusReply(c.state);
    return Mnemonic("ESC v", command, 1) + ": status request, answered " + Reply(c, bytes);
}

Meaning Sensor(Context &c, const Command &command) {
    const std::string head = Mnemonic("GS r", command, 1);
    uint8_t reply = 0;
    if (!SensorStatus(command.arg(0), c.state.status, reply)) {
        return head + ": unknown status kind, not answered";
    }
    return head + ": transmit status, answered " + Reply(c, {&reply, 1});
}

Meaning Initialize(Context &c, const Command &) {
    if (c.sink != nullptr) {
        // Text collected for the current line is dropped, not printed, and so the printed mark is
        // not raised.
        c.sink->DiscardLine();
        c.sink->SetLineSpacing(kDefaultLineSpacingDots);
    }
    // Of the printer state just the downloaded image is cleared. Code table, Chinese mode, NV
    // logos, stored QR data and vendor settings outlive ESC @.
    c.state.downloadedImage.reset();
    c.style = TextStyle{};
    // The power-on barcode settings: 162 dots high, modules 3 wide, no readable text. GS h, GS w
    // and GS H change them until the next ESC @.
    c.barcodeHeight = 162;
    c.barcodeModuleWidth = 3;
    c.hriPosition = 0;
    return "ESC @: initialize";
}

const char *AlignName(Align align) {
    switch (align) {
        case Align::Center:
            return "centre";
        case Align::Right:
            return "right";
        default:
            return "left";
    }
}

Meaning Justify(Context &c, const Command &command) {
    const std::string head = Mnemonic("ESC a", command, 1);
    // The number may come as a value or as an ASCII digit: both 1 and 49 give 1. Values from 3 to
    // 47 and from 51 upwards end above 2 and are refused, which keeps the cast below within the
    // three alignments.
    const int n = command.arg(0) >= 48 ? command.arg(0) - 48 : command.arg(0);
    if (n > 2) {
        return head + ": invalid alignment, ignored";
    }
    c.style.align = static_cast<Align>(n);
    return head + ": align " + AlignName(c.style.align);
}

Meaning PrintMode(Context &c, const Command &command) {
    // One byte replaces five settings at once, so a clear bit turns its setting off. 38
    // hexadecimal is 08 + 10 + 20: font A, emphasized, double height and double width, without
    // underline. The multipliers go back to 1 when their bits are clear, which also undoes an
    // earlier GS !; the alignment stays.
    const uint8_t n = command.arg(0);
    c.style.fontB = (n & 0x01) != 0;
    c.style.emphasized = (n & 0x08) != 0;
    c.style.heightMultiplier = (n & 0x10) != 0 ? 2 : 1;
    c.style.widthMultiplier = (n & 0x20) != 0 ? 2 : 1;
    c.style.underline = (n & 0x80) != 0;
    std::string text =
        Mnemonic("ESC !", command, 1) + ": print mode font " + (c.style.fontB ? "B" : "A");
    if (c.style.emphasized) {
        text += ", emphasized";
    }
    if (c.style.heightMultiplier == 2) {
        text += ", double height";
    }
    if (c.style.widthMultiplier == 2) {
        text += ", double width";
    }
    if (c.style.underline) {
        text += ", underline";
    }
    return text;
}

Meaning Font(Context &c, const Command &command) {
    const uint8_t n = command.arg(0);
    const std::string head = Mnemonic("ESC M", command, 1);
    // A number outside the four accepted ones leaves the current font alone, so the check stands
    // before the assignment.
    if (n != 0 && n != 1 && n != 48 && n != 49) {
        return head + ": invalid font, ignored";
    }
    c.style.fontB = n == 1 || n == 49;
    return head + (c.style.fontB ? ": font B" : ": font A");
}

Meaning Emphasized(Context &c, const Command &command) {
    // Bit 0 alone decides, so 1 and the digit 49 switch it on, while 0, 48 and 2 switch it off.
    c.style.emphasized = (command.arg(0) & 1) != 0;
    return Mnemonic("ESC E", command, 1) + ": emphasized " + OnOff(c.style.emphasized);
}

Meaning Underline(Context &c, const Command &command) {
    const uint8_t n = command.arg(0);
    // The two thicknesses, 1 and 2 or their digits, are kept as a plain on. Any other number means
    // off and is not reported as invalid.
    c.style.underline = n == 1 || n == 2 || n == 49 || n == 50;
    return Mnemonic("ESC -", command, 1) + ": underline " + OnOff(c.style.underline);
}

Meaning CharacterSize(Context &c, const Command &command) {
    const uint8_t n = command.arg(0);
    // The high half of the byte is the width and the low half the height, three bits of each,
    // stored as one less than the factor. 23 hexadecimal gives width 2 + 1 = 3 and height 3 + 1 =
    // 4; the range is 1 to 8, and bits 3 and 7 are ignored.
    c.style.widthMultiplier = ((n >> 4) & 7) + 1;
    c.style.heightMultiplier = (n & 7) + 1;
    return Mnemonic("GS !", command, 1) + ": character size " + Number(c.style.widthMultiplier) +
           " x " + Number(c.style.heightMultiplier);
}

Meaning DrawerPulse(Context &c, const Command &command) {
    const uint8_t m = command.arg(0);
    // Only 1 and the digit 49 select pin 5; any other number falls to pin 2. The pulse is merely
    // counted and logged.
    const int pin = (m == 1 || m == 49) ? 5 : 2;
    ++c.state.drawerPulses;
    Changed(c);
    // The two times are sent in units of 2 ms, so a byte of 25 is logged as 50 ms.
    return Mnemonic("ESC p", command, 3) + ": drawer pulse on pin " + Number(pin) + " (on " +
           Number(command.arg(1) * 2) + " ms, off " + Number(command.arg(2) * 2) + " ms)";
}

Meaning FeedDots(Context &c, const Command &command) {
    if (c.sink != nullptr) {
        c.sink->FeedDots(command.arg(0));
    }
    Printed(c);
    return Mnemonic("ESC J", command, 1) + ": print and feed " + Number(command.arg(0)) + " dots";
}

Meaning FeedLines(Context &c, const Command &command) {
    // Feeds line by line, so the sink applies its current line spacing to each; the first feed
    // also ends the line being built.
    if (c.sink != nullptr) {
        for (int i = 0; i < command.arg(0); ++i) {
            c.sink->LineFeed();
        }
        if (command.arg(0) == 0) {
            // Still prints what the line holds, as any print-and-feed does.
            c.sink->FeedDots(0);
        }
    }
    Printed(c);
    return Mnemonic("ESC d", command, 1) + ": print and feed " + Number(command.arg(0)) + " lines";
}

// CodePageLabel gives an empty view for a number it does not know, and the log needs words in its
// place.
std::string CodeTableName(int code) {
    const std::string_view label = CodePageLabel(code);
    return label.empty() ? std::string("unknown table") : std::string(label);
}

Meaning SelectCodeTable(Context &c, const Command &command) {
    // The number is kept even when the table is unknown. HostCodePage then falls back to 437, so
    // later text still decodes. While Chinese mode is on, the choice is remembered but text is
    // read as GBK.
    c.state.codePage = command.arg(0);
    Changed(c);
    return Mnemonic("ESC t", command, 1) + ": code table " + CodeTableName(c.state.codePage);
}

// For commands that are recognised and consumed at their right length but have no effect on state
// or paper. Without a row for them their parameter bytes would be taken for text or for other
// commands.
std::string LogOnly(const char *name, int args, const char *meaning, const Command &command) {
    return Mnemonic(name, command, args) + ": " + meaning;
}

Meaning DefaultLineSpacing(Context &c, const Command &) {
    if (c.sink != nullptr) {
        // Goes back to the same spacing that ESC @ sets.
        c.sink->SetLineSpacing(kDefaultLineSpacingDots);
    }
    return "ESC 2: default line spacing, " + Number(kDefaultLineSpacingDots) + " dots";
}

Meaning LineSpacing(Context &c, const Command &command) {
    if (c.sink != nullptr) {
        // The spacing is kept by the sink and not in the context, so nothing needs to be stored
        // when no sink is attached.
        c.sink->SetLineSpacing(command.arg(0));
    }
    return Mnemonic("ESC 3", command, 1) + ": line spacing " + Number(command.arg(0)) + " dots";
}
Meaning Peripheral(Context &, const Command &command) {
    return LogOnly("ESC =", 1, "select peripheral device", command);
}
Meaning UpsideDown(Context &, const Command &command) {
    return LogOnly("ESC {", 1, "upside-down printing, not rendered", command);
}
Meaning International(Context &, const Command &command) {
    return LogOnly("ESC R", 1, "international character set", command);
}
Meaning RightSpacing(Context &, const Command &command) {
    return LogOnly("ESC SP", 1, "character right spacing", command);
}
Meaning AbsolutePosition(Context &, const Command &command) {
    return LogOnly("ESC $", 2, "absolute print position", command);
}
Meaning ChineseCharacterMode(Context &, const Command &command) {
    return LogOnly("FS !", 1, "Chinese character print mode", command);
}
Meaning ChineseUnderline(Context &, const Command &command) {
    return LogOnly("FS -", 1, "Chinese character underline", command);
}
Meaning HriFont(Context &, const Command &command) {
    return LogOnly("GS f", 1, "HRI character font", command);
}
Meaning Reverse(Context &, const Command &command) {
    return LogOnly("GS B", 1, "white/black reverse printing, not rendered", command);
}
Meaning LeftMargin(Context &, const Command &command) {
    return LogOnly("GS L", 2, "left margin", command);
}
Meaning AutoStatusBack(Context &, const Command &command) {
    return LogOnly("GS a", 1, "automatic status back, not supported", command);
}
Meaning PrinterId(Context &, const Command &command) {
    return LogOnly("GS I", 1, "printer ID request, not answered", command);
}

Meaning PrintAreaWidth(Context &c, const Command &command) {
    // Low byte first: 64 and 2 give 64 + 2 * 256 = 576 dots.
    const int dots = static_cast<int>(FromLowHigh(command.arg(0), command.arg(1)));
    if (c.sink != nullptr) {
        c.sink->SetPrintWidth(dots);
    }
    return Mnemonic("GS W", command, 2) + ": print area width " + Number(dots) + " dots";
}

Meaning LinePosition(Context &, const Command &command) {
    // MeasureGsT also accepts the command without its position byte, so the size has to be looked
    // at before any parameter is mentioned.
    if (command.bytes.size() == command.prefixLength) {
        return "GS T: print position to the line start (no parameter)";
    }
    return Mnemonic("GS T", command, 1) + ": print position to the line start";
}

Meaning FeedToMark(Context &c, const Command &) {
    if (c.sink != nullptr) {
        // No mark sensor is modelled: a feed of 0 dots ends the current line without moving the
        // paper further.
        c.sink->FeedDots(0);
    }
    Printed(c);
    return "GS FF: feed marked paper to the print start";
}

Meaning ChineseOff(Context &c, const Command &) {
    // From here on PrinterTextHost goes back to the code table chosen by ESC t, which was kept
    // while Chinese mode was on.
    c.state.chineseMode = false;
    Changed(c);
    return "FS .: Chinese character mode off";
}

Meaning ChineseOn(Context &c, const Command &) {
    // From here on text runs are decoded as GBK whatever the code table says.
    c.state.chineseMode = true;
    Changed(c);
    return "FS &: Chinese character mode on";
}

// Shared by NV logos, raster images, downloaded images and NV graphics. Rows are packed eight dots
// to a byte with the leftmost dot in the high bit, and a row starts on a byte boundary. The
// position comes from the current alignment, and the scales repeat each dot across and down.
void PrintRaster(Context &c, int widthDots, int heightDots, const std::vector<uint8_t> &rows,
                 int scaleX, int scaleY) {
    if (c.sink != nullptr) {
        c.sink->PrintRaster(widthDots, heightDots, rows, scaleX, scaleY, c.style.align);
    }
    Printed(c);
}

std::string ImageSize(int width, int height) {
    return Number(width) + " x " + Number(height) + " dots";
}

Meaning DefineNvLogos(Context &c, const Command &command) {
    // Walks the same layout as MeasureNvLogos, which has already checked that each declared logo
    // is present in full; a change to one walk must be made in the other.
    const auto body = command.body();
    std::vector<NvLogo> logos;
    std::string sizes;
    size_t pos = 1;
    for (int image = 0; image < body[0]; ++image) {
        NvLogo logo;
        logo.widthBytes = static_cast<int>(FromLowHigh(body[pos], body[pos + 1]));
        logo.heightBands = static_cast<int>(FromLowHigh(body[pos + 2], body[pos + 3]));
        // Width and height are both counted in units of 8 dots, which gives x * 8 columns of y
        // bytes each. A logo of 2 by 3 has 48 bytes and shows as 16 x 24 dots.
        const size_t data = size_t(logo.widthBytes) * size_t(logo.heightBands) * 8;
        const auto start = body.begin() + static_cast<ptrdiff_t>(pos + 4);
        logo.columnBands.assign(start, start + static_cast<ptrdiff_t>(data));
        pos += 4 + data;
        // The size text is made before the logo is moved into the list.
        sizes += (sizes.empty() ? "" : ", ") + ImageSize(logo.widthBytes * 8, logo.heightBands * 8);
        logos.push_back(std::move(logo));
    }
    // The new set replaces the old one whole, so a command that declares 0 logos removes those
    // defined before.
    c.state.nvLogos = std::move(logos);
    Changed(c);
    const int n = body[0];
    return Mnemonic("FS q", command, 1) + ": define " + Number(n) +
           (n == 1 ? " NV logo" : " NV logos") +
           (sizes.empty() ? std::string() : " (" + sizes + ")");
}

// A column-band image (8 bits a byte, the first byte on top) turned into rows.
std::vector<uint8_t> ColumnsToRows(std::span<const uint8_t> columnBands, size_t columns,
                                   size_t bands) {
    // Rows are padded to whole bytes: 10 columns take 2 bytes a row, with the last 6 bits left at
    // 0.
    const size_t bytesPerRow = (columns + 7) / 8;
    std::vector<uint8_t> rows(bytesPerRow * bands * 8, 0);
    for (size_t x = 0; x < columns; ++x) {
        for (size_t b = 0; b < bands; ++b) {
            // The source runs down a column before it moves to the next one, so it must hold
            // columns * bands bytes.
            const uint8_t byte = columnBands[x * bands + b];
            for (size_t j = 0; j < 8; ++j) {
                if ((byte & (0x80 >> j)) != 0) {
                    // Bit j of band b lies in row b * 8 + j. With 16 columns and two bands, column
                    // 10, band 1 and byte 40 hexadecimal, j is 1: the row is 9, the byte is 9 * 2
                    // + 10 / 8 = 19, and the bit is 80 >> 2 = 20 hexadecimal.
                    rows[(b * 8 + j) * bytesPerRow + x / 8] |=
                        static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
        }
    }
    return rows;
}

// Serves NV logos and downloaded images alike, as both are kept in the column form in which they
// were sent.
std::vector<uint8_t> ColumnBandsToRows(const NvLogo &logo) {
    return ColumnsToRows(logo.columnBands, size_t(logo.widthBytes) * 8, size_t(logo.heightBands));
}

// Works for modes 0 to 3 and for the digits 48 to 51, because 48 is 30 hexadecimal and has its low
// two bits clear: 51 gives 3, double in both directions. The callers refuse other modes first.
int ScaleX(uint8_t m) {
    return (m & 1) != 0 ? 2 : 1;
}
int ScaleY(uint8_t m) {
    return (m & 2) != 0 ? 2 : 1;
}

const char *SizeModeName(uint8_t m) {
    static constexpr std::array<const char *, 4> kNames = {
        "normal size", "double width", "double height", "double width and height"};
    // The mask keeps the index within the four names and treats digits as ScaleX and ScaleY do.
    return kNames[m & 3];
}

Meaning PrintNvLogo(Context &c, const Command &command) {
    const std::string head = Mnemonic("FS p", command, 2);
    const int n = command.arg(0);
    const uint8_t m = command.arg(1);
    if (m > 3 && (m < 48 || m > 51)) {
        return head + ": invalid size mode, nothing printed";
    }
    // Logos are numbered from 1, so number 0 and numbers beyond the last definition are refused
    // before the index is formed below. Neither refusal raises the printed mark.
    if (n < 1 || static_cast<size_t>(n) > c.state.nvLogos.size()) {
        return head + ": NV logo " + Number(n) + " is not defined, nothing printed";
    }
    const NvLogo &logo = c.state.nvLogos[static_cast<size_t>(n - 1)];
    PrintRaster(c, logo.widthBytes * 8, logo.heightBands * 8, ColumnBandsToRows(logo), ScaleX(m),
                ScaleY(m));
    return head + ": print NV logo " + Number(n) + ", " + SizeModeName(m);
}

Meaning RasterImage(Context &c, const Command &command) {
    const auto body = command.body();
    const uint8_t m = body[0];
    const int bytesPerRow = static_cast<int>(FromLowHigh(body[1], body[2]));
    const int rows = static_cast<int>(FromLowHigh(body[3], body[4]));
    // The head is written out by hand because Mnemonic lists single bytes, and the two sizes here
    // are byte pairs.
    const std::string head = "GS v 0 " + Number(m) + " " + Number(bytesPerRow) + " " + Number(rows);
    // The image data has been measured as part of the command, so a wrong mode loses the picture
    // but does not spill its bytes onto the receipt as text.
    if (m > 3 && (m < 48 || m > 51)) {
        return head + ": invalid size mode, nothing printed";
    }
    // The data already lies in rows, so unlike a logo it needs no turning.
    std::vector<uint8_t> data(body.begin() + 5, body.end());
    PrintRaster(c, bytesPerRow * 8, rows, data, ScaleX(m), ScaleY(m));
    return head + ": print raster image " + ImageSize(bytesPerRow * 8, rows) + ", " +
           SizeModeName(m);
}

// On the 203 dpi head an 8-dot bit image is printed at a third of the head's vertical
// density, each of its dots three rows tall, so that its band is as tall as a 24-dot one.
constexpr int kEightDotRows = 3;

const char *BitImageModeName(uint8_t m) {
    switch (m) {
        case 0:
            return "8-dot single density";
        case 1:
            return "8-dot double density";
        case 32:
            return "24-dot single density";
        default:
            return "24-dot double density";
    }
}

Meaning BitImage(Context &c, const Command &command) {
    const auto body = command.body();
    // MeasureBitImage lets through just the modes 0, 1, 32 and 33, so being below 32 is enough to
    // tell the 8-dot modes.
    const uint8_t m = body[0];
    const size_t columns = FromLowHigh(body[1], body[2]);
    const bool eightDot = m < 32;
    const size_t bands = eightDot ? 1 : 3;
    // Single density spreads each column over two head dots. Mode 0 with 100 columns is an image
    // of 100 x 8 that covers 200 x 24 dots, and mode 33 with 100 columns covers 100 x 24.
    const int scaleX = m == 0 || m == 32 ? 2 : 1;
    const int scaleY = eightDot ? kEightDotRows : 1;
    const int width = static_cast<int>(columns);
    const int height = static_cast<int>(bands * 8);
    if (c.sink != nullptr) {
        // Added to the line being built rather than printed as a block of its own, so text and
        // further images can stand beside it. The data begins after the mode and the two count
        // bytes.
        c.sink->AddBitImage(width, height, ColumnsToRows(body.subspan(3), columns, bands), scaleX,
                            scaleY, c.style.align);
    }
    Printed(c);
    return Mnemonic("ESC *", command, 3) + ": bit image " + ImageSize(width, height) + ", " +
           BitImageModeName(m) + ", " + ImageSize(width * scaleX, height * scaleY) + " on the line";
}

// GS * limits: at most 48 bytes a column and 1536 bytes of columns in all.
constexpr int kMaxDownloadedBands = 48;
// Compared with the product of the two parameters: 32 by 48 gives 1536 and is stored, while 33 by
// 48 gives 1584 and is refused.
constexpr int kMaxDownloadedBytes = 1536;

Meaning DefineDownloadedImage(Context &c, const Command &command) {
    const std::string head = Mnemonic("GS *", command, 2);
    const int x = command.arg(0);
    const int y = command.arg(1);
    // The measure has consumed the data whatever its size, so a refusal only skips the storing and
    // leaves an earlier image in place.
    if (x == 0 || y == 0 || y > kMaxDownloadedBands || x * y > kMaxDownloadedBytes) {
        return head + ": size out of range, not stored";
    }
    NvLogo image;
    image.widthBytes = x;
    image.heightBands = y;
    const auto data = command.body().subspan(2);
    image.columnBands.assign(data.begin(), data.end());
    // There is a single slot, so a new image replaces the last one, and ESC @ empties it.
    c.state.downloadedImage = std::move(image);
    return head + ": define downloaded bit image " + ImageSize(x * 8, y * 8);
}

Meaning PrintDownloadedImage(Context &c, const Command &command) {
    const std::string head = Mnemonic("GS /", command, 1);
    const uint8_t m = command.arg(0);
    // The mode is judged before the image is looked up, so a wrong mode is what the log names even
    // when no image is stored either.
    if (m > 3 && (m < 48 || m > 51)) {
        return head + ": invalid size mode, nothing printed";
    }
    if (!c.state.downloadedImage) {
        return head + ": no downloaded bit image defined, nothing printed";
    }
    const NvLogo &image = *c.state.downloadedImage;
    PrintRaster(c, image.widthBytes * 8, image.heightBands * 8, ColumnBandsToRows(image), ScaleX(m),
                ScaleY(m));
    return head + ": print downloaded bit image " +
           ImageSize(image.widthBytes * 8, image.heightBands * 8) + ", " + SizeModeName(m);
}

Meaning Cut(Context &c, const Command &command) {
    const uint8_t m = command.arg(0);
    const bool feeds = CutTakesFeed(m);
    // The full cuts among the functions that MeasureGsV lets through. The others, 1, 49, 66, 98
    // and 104, are counted as partial.
    const bool full = m == 0 || m == 48 || m == 65 || m == 97 || m == 103;
    if (c.sink != nullptr) {
        // The feed must reach the sink before the cut, or the distance would be added to the top
        // of the next receipt. The second byte exists just for the feeding functions, so it is not
        // read for the rest.
        if (feeds) {
            c.sink->FeedDots(command.arg(1));
        }
        c.sink->Cut();
    }
    Printed(c);
    if (full) {
        ++c.state.fullCuts;
    } else {
        ++c.state.partialCuts;
    }
    Changed(c);
    const std::string head = Mnemonic("GS V", command, feeds ? 2 : 1);
    // Functions 65 and 66 have wordings of their own and have to be tested before the range from
    // 97 upwards and the plain cuts.
    if (m == 66) {
        return head + ": feed and cut";
    }
    if (m == 65) {
        return head + ": feed and full cut";
    }
    if (m >= 97) {
        return head + (full ? ": feed to the cut position and full cut"
                            : ": feed to the cut position and partial cut");
    }
    return head + (full ? ": full cut" : ": partial cut");
}

const char *BarcodeName(int m) {
    static constexpr std::array<const char *, 10> kNames = {
        "UPC-A", "UPC-E",   "EAN13",  "EAN8",    "CODE39",
        "ITF",   "CODABAR", "CODE93", "CODE128", "GS1-128"};
    // Both number ranges share one list: 0 and 65 are UPC-A, and 73 gives index 8, CODE128. A
    // number outside the list gets a neutral word instead of an index past the end.
    const int index = m >= 65 ? m - 65 : m;
    return index >= 0 && index < static_cast<int>(kNames.size())
               ? kNames[static_cast<size_t>(index)]
               : "barcode";
}

Meaning Barcode(Context &c, const Command &command) {
    const auto body = command.body();
    const uint8_t m = body[0];
    std::string_view data;
    std::string head;
    // In this form the body is the system, the data and a closing NUL, so two bytes come off the
    // size; the measure has made sure that the NUL is there. In the other form the count byte
    // follows the system and the data runs to the end of the body.
    if (m <= 6) {
        data = AsText(body.subspan(1, body.size() - 2));
        head = Mnemonic("GS k", command, 1);
    } else {
        data = AsText(body.subspan(2));
        head = Mnemonic("GS k", command, 2);
    }
    if (c.sink != nullptr) {
        // The sink gets the raw bytes of the data; decoding is for the log text alone.
        c.sink->PrintBarcode(m, data, c.barcodeHeight, c.barcodeModuleWidth, c.hriPosition,
                             c.style.align);
    }
    Printed(c);
    return head + ": print barcode " + BarcodeName(m) + " " + Quoted(DecodeSettingText(data));
}

Meaning BarcodeHeight(Context &c, const Command &command) {
    // Stored as sent and used by later barcodes, not by those already printed. No range is checked
    // here.
    c.barcodeHeight = command.arg(0);
    return Mnemonic("GS h", command, 1) + ": barcode height " + Number(c.barcodeHeight) + " dots";
}

Meaning BarcodeWidth(Context &c, const Command &command) {
    c.barcodeModuleWidth = command.arg(0);
    return Mnemonic("GS w", command, 1) + ": barcode module width " + Number(c.barcodeModuleWidth);
}

Meaning HriPosition(Context &c, const Command &command) {
    static constexpr std::array<const char *, 4> kNames = {"not printed", "above", "below",
                                                           "above and below"};
    // A value or its ASCII digit, as with ESC a: 2 and 50 both mean below. Anything that ends
    // above 3 keeps the old position and never reaches the list of names.
    const int n = command.arg(0) >= 48 ? command.arg(0) - 48 : command.arg(0);
    const std::string head = Mnemonic("GS H", command, 1);
    if (n > 3) {
        return head + ": invalid HRI position, ignored";
    }
    c.hriPosition = n;
    return head + ": HRI characters " + kNames[static_cast<size_t>(n)];
}

// ---- QR code (GS ( k)

char EccLetter(uint8_t n) {
    // The NUL character marks an unknown level, which SetQrEcc turns into a message. Level numbers
    // start at 48, so 50 gives index 2, the letter Q.
    static constexpr std::array<char, 4> kLetters = {'L', 'M', 'Q', 'H'};
    return n >= 48 && n <= 51 ? kLetters[n - 48] : '\0';
}

// The QR window writes the level numbers 48 to 51 as the bytes 48, 49, 50 and 51
// hexadecimal.
char ShortFormEccLetter(uint8_t n) {
    switch (n) {
        case 0x48:
            return 'L';
        case 0x49:
            return 'M';
        case 0x50:
            return 'Q';
        case 0x51:
            return 'H';
        default:
            return '\0';
    }
}

std::string SetQrSize(Context &c, const char *head, uint8_t n) {
    // Shared by both forms of the QR command. A size outside 1 to 16 leaves the old one in force.
    if (n < 1 || n > 16) {
        return std::string(head) + ": invalid QR module size, ignored";
    }
    c.state.qrModuleSize = n;
    Changed(c);
    return std::string(head) + ": QR module size " + Number(n);
}

std::string SetQrEcc(Context &c, const char *head, char letter) {
    if (letter == '\0') {
        return std::string(head) + ": invalid QR error correction, ignored";
    }
    // The level is kept as its letter, so it no longer matters which of the two number forms it
    // came from.
    c.state.qrEcc = letter;
    Changed(c);
    return std::string(head) + ": QR error correction " + letter;
}

std::string StoreQr(Context &c, const char *head, std::span<const uint8_t> data) {
    // Kept as raw bytes for the symbol; what the log shows is a decoded copy.
    c.state.qrData.assign(AsText(data));
    Changed(c);
    return std::string(head) + ": store QR data " + Quoted(DecodeSettingText(c.state.qrData));
}

std::string PrintQr(Context &c, const char *head) {
    if (c.sink != nullptr) {
        // Size, level and data are taken from the state at this moment, so they may be set in any
        // order beforehand. The data stays stored, and a second print command repeats the symbol.
        c.sink->PrintQr(c.state.qrData, c.state.qrModuleSize, c.state.qrEcc, c.style.align);
    }
    Printed(c);
    return std::string(head) + ": print the stored QR code";
}

Meaning Qr(Context &c, const Command &command) {
    const auto body = command.body();
    // The same test that MeasureQr used, so the bytes read here are known to be present.
    if (IsShortQr(body)) {
        const std::string head = "GS ( k 48 " + Number(body[1]);
        switch (body[1]) {
            case kShortQrSize:
                return SetQrSize(c, head.c_str(), body[2]);
            case kShortQrEcc:
                return SetQrEcc(c, head.c_str(), ShortFormEccLetter(body[2]));
            case kShortQrStore: {
                // The stored text is followed by one NUL byte that is counted in k.
                auto data = body.subspan(4);
                // Just one NUL is taken off, and only when there is one, so data sent without it
                // stays whole.
                if (!data.empty() && data.back() == kNul) {
                    data = data.first(data.size() - 1);
                }
                return StoreQr(c, head.c_str(), data);
            }
            default:
                return PrintQr(c, head.c_str());
        }
    }
    // Skips the two length bytes; the parameters start with the symbol type and the function
    // number. A declared length of 0 or 1 is a complete command for the measure, hence the size
    // check before those two are read.
    const auto params = body.subspan(2);
    const std::string count = Number(static_cast<int>(FromLowHigh(body[0], body[1])));
    if (params.size() < 2) {
        return "GS ( k " + count + ": too short, ignored";
    }
    const std::string head = "GS ( k " + count + " " + Number(params[0]) + " " + Number(params[1]);
    if (params[0] != 49) {
        return head + ": symbol type not supported";
    }
    switch (params[1]) {
        case 65:
            return head + ": QR model";
        case 67:
            return params.size() < 3 ? head + ": too short, ignored"
                                     : SetQrSize(c, head.c_str(), params[2]);
        case 69:
            return params.size() < 3 ? head + ": too short, ignored"
                                     : SetQrEcc(c, head.c_str(), EccLetter(params[2]));
        case 80:
            // The third parameter is required but not used; the data to store starts right behind
            // it and may be empty.
            return params.size() < 3 ? head + ": too short, ignored"
                                     : StoreQr(c, head.c_str(), params.subspan(3));
        case 81:
            return PrintQr(c, head.c_str());
        default:
            return head + ": QR function not supported";
    }
}

// ---- NV graphics (GS 8 L, GS ( L)

constexpr uint8_t kGraphicsMarker = 48;
// Function numbers of the graphics commands. They stand in the byte after the marker, and 67 is
// accepted from both GS ( L and GS 8 L.
constexpr uint8_t kDeleteAll = 65;
constexpr uint8_t kDeleteOne = 66;
constexpr uint8_t kDefineRaster = 67;
constexpr uint8_t kPrintGraphic = 69;
constexpr uint8_t kMonochrome = 48;
constexpr uint8_t kColourOne = 49;

std::string KeyText(uint8_t kc1, uint8_t kc2) {
    return "key " + Number(kc1) + " " + Number(kc2);
}

// a kc1 kc2 b xL xH yL yH c d1...dk
std::string DefineGraphic(Context &c, const std::string &head, std::span<const uint8_t> data) {
    // The nine fixed bytes of the layout above have to be there before any of them is read.
    if (data.size() < 9) {
        return head + ": definition too short, not stored";
    }
    const uint8_t kc1 = data[1];
    const uint8_t kc2 = data[2];
    NvGraphic graphic;
    graphic.widthDots = static_cast<int>(FromLowHigh(data[4], data[5]));
    graphic.heightDots = static_cast<int>(FromLowHigh(data[6], data[7]));
    // Rows are rounded up to whole bytes: 100 x 50 dots take (100 + 7) / 8 = 13 bytes a row and
    // 650 in all, so data must be 659 bytes long.
    const size_t expected = size_t(graphic.widthDots + 7) / 8 * size_t(graphic.heightDots);
    if (data[0] != kMonochrome || data[3] != 1 || data[8] != kColourOne) {
        return head + ": only one-colour monochrome graphics are kept, not stored";
    }
    // The size has to match exactly, since the sink is later given the rows together with these
    // dimensions. A mismatch leaves any graphic already stored under the key untouched.
    if (data.size() - 9 != expected) {
        return head + ": " + Number(static_cast<int>(data.size() - 9)) + " data bytes for " +
               ImageSize(graphic.widthDots, graphic.heightDots) + ", not stored";
    }
    graphic.rows.assign(data.begin() + 9, data.end());
    // Replaces the graphic stored under the same key. The log text reads the sizes back from the
    // map, because the local one has been moved from.
    c.state.nvGraphics[{kc1, kc2}] = std::move(graphic);
    Changed(c);
    return head + ": define NV graphic " + KeyText(kc1, kc2) + " (" +
           ImageSize(c.state.nvGraphics[{kc1, kc2}].widthDots,
                     c.state.nvGraphics[{kc1, kc2}].heightDots) +
           ")";
}

Meaning DefineGraphicLarge(Context &c, const Command &command) {
    const auto body = command.body();
    // The four count bytes come first in the body. They allow definitions beyond the 65535 bytes
    // that the two-byte count of GS ( L can state.
    const auto data = body.subspan(4);
    const std::string head = "GS 8 L " + Number(static_cast<int>(LittleEndian(body.first(4))));
    if (data.size() < 2 || data[0] != kGraphicsMarker) {
        return head + ": not a graphics function, ignored";
    }
    if (data[1] != kDefineRaster) {
        return head + " 48 " + Number(data[1]) + ": graphics function not supported";
    }
    // Drops the marker and function bytes, so DefineGraphic sees the same layout from both
    // commands.
    return DefineGraphic(c, head + " 48 67", data.subspan(2));
}

Meaning Graphics(Context &c, const Command &command) {
    const auto body = command.body();
    const auto data = body.subspan(2);
    const std::string count = Number(static_cast<int>(FromLowHigh(body[0], body[1])));
    if (data.size() < 2 || data[0] != kGraphicsMarker) {
        return "GS ( L " + count + ": not a graphics function, ignored";
    }
    const std::string head = "GS ( L " + count + " 48 " + Number(data[1]);
    const auto params = data.subspan(2);
    switch (data[1]) {
        case kDeleteAll:
            // The three letters must match exactly, with nothing before or after them; otherwise
            // the stored graphics are kept.
            if (AsText(params) != "CLR") {
                return head + ": delete-all without its CLR, ignored";
            }
            c.state.nvGraphics.clear();
            Changed(c);
            return head + ": delete all NV graphics";
        case kDeleteOne: {
            if (params.size() < 2) {
                return head + ": too short, ignored";
            }
            const bool erased = c.state.nvGraphics.erase({params[0], params[1]}) > 0;
            // Raised even when the key held nothing; the log text tells the two cases apart.
            Changed(c);
            return head + ": delete NV graphic " + KeyText(params[0], params[1]) +
                   (erased ? "" : " (none stored)");
        }
        case kDefineRaster:
            return DefineGraphic(c, head, params);
        case kPrintGraphic: {
            if (params.size() < 4) {
                return head + ": too short, ignored";
            }
            const uint8_t sx = params[2];
            const uint8_t sy = params[3];
            const std::string what = head + ": print NV graphic " + KeyText(params[0], params[1]);
            // Each direction takes a factor of 1 or 2 as a plain number; the ASCII digits are not
            // accepted here.
            if (sx < 1 || sx > 2 || sy < 1 || sy > 2) {
                return what + ": invalid magnification, nothing printed";
            }
            const auto found = c.state.nvGraphics.find({params[0], params[1]});
            if (found == c.state.nvGraphics.end()) {
                return what + ": none stored, nothing printed";
            }
            PrintRaster(c, found->second.widthDots, found->second.heightDots, found->second.rows,
                        sx, sy);
            return what + " at " + Number(sx) + " x " + Number(sy);
        }
        default:
            return head + ": graphics function not supported";
    }
}

// ---- Black mark positions (GS ( F)

Meaning MarkPosition(Context &c, const Command &command) {
    const auto body = command.body();
    const auto params = body.subspan(2);
    const std::string count = Number(static_cast<int>(FromLowHigh(body[0], body[1])));
    // The four parameters are the setting, the direction and a value of two bytes. The declared
    // length may be smaller, so it is checked before they are read.
    if (params.size() < 4) {
        return "GS ( F " + count + ": too short, ignored";
    }
    const std::string head = "GS ( F " + count + " " + Number(params[0]) + " " + Number(params[1]) +
                             " " + Number(params[2]) + " " + Number(params[3]);
    // The pointer picks the field to write, so the direction check and the storing below serve
    // both settings. Nothing is stored until both checks have passed.
    MarkOffset *offset = nullptr;
    const char *what = "";
    if (params[0] == 1) {
        offset = &c.state.printStart;
        what = "black-mark print start ";
    } else if (params[0] == 2) {
        offset = &c.state.cutPosition;
        what = "black-mark cut position ";
    } else {
        return head + ": unknown black-mark setting, ignored";
    }
    const uint8_t m = params[1];
    if (m != 0 && m != 1 && m != 48 && m != 49) {
        return head + ": invalid direction, ignored";
    }
    offset->direction = (m == 1 || m == 49) ? 1 : 0;
    offset->value = static_cast<int>(FromLowHigh(params[2], params[3]));
    // Tells a position that was sent from one never set, which a value of 0 could not do.
    offset->set = true;
    Changed(c);
    return head + ": " + what + Number(offset->value) + " units " +
           (offset->direction == 0 ? "in the feed direction" : "against the feed direction");
}

// Takes GS ( functions that have no row of their own. The function byte is the fixed argument in
// front of the count, so the count stands in body[1] and body[2], and skipping works without
// knowing the function.
Meaning OtherGsParen(Context &, const Command &command) {
    const auto body = command.body();
    char name[8];
    // A byte that is not a visible ASCII character shows as a question mark, so that it cannot
    // disturb the log line.
    std::snprintf(name, sizeof name, "%c", body[0] >= 0x21 && body[0] < 0x7F ? body[0] : '?');
    return std::string("GS ( ") + name + " " +
           Number(static_cast<int>(FromLowHigh(body[1], body[2]))) + ": not supported, skipped";
}

// ---- The vendor setting commands 1F 1B 1F fn

Meaning VendorCodePage(Context &c, const Command &command) {
    // Writes the same field as ESC t, so whichever of the two commands came last decides how later
    // text is decoded.
    c.state.codePage = command.arg(0);
    Changed(c);
    return "vendor code page " + Number(command.arg(0)) + ": " + CodeTableName(command.arg(0));
}

Meaning VendorDensity(Context &c, const Command &command) {
    c.state.density = command.arg(0);
    Changed(c);
    return "vendor density " + Number(command.arg(0));
}

Meaning VendorSerialSpeed(Context &c, const Command &command) {
    const int n = command.arg(0);
    // The index is kept even when it is outside the list of speeds; the check below is for the log
    // text and guards the lookup.
    c.state.serialSpeedIndex = n;
    Changed(c);
    const std::string head = "vendor serial speed " + Number(n);
    return n < static_cast<int>(kSerialSpeeds.size())
               ? head + ": " + Number(kSerialSpeeds[static_cast<size_t>(n)]) + " baud"
               : head + ": unknown speed";
}

Meaning VendorPrintWidth(Context &c, const Command &command) {
    const int n = command.arg(0);
    // Stored before it is checked, as with the serial speed. An unknown index leaves the sink's
    // width as it was.
    c.state.printWidthIndex = n;
    Changed(c);
    const std::string head = "vendor print width " + Number(n);
    if (n >= static_cast<int>(kPrintWidthMm.size())) {
        return head + ": unknown width";
    }
    const int mm = kPrintWidthMm[static_cast<size_t>(n)];
    if (c.sink != nullptr) {
        // Eight dots to the millimetre: a width of 72 mm would be 576 dots.
        c.sink->SetPrintWidth(mm * 8);
    }
    return head + ": " + Number(mm) + " mm";
}

Meaning VendorInterface(Context &c, const Command &command) {
    const int n = command.arg(0);
    const std::string head = "vendor interface " + Number(n);
    // Checked before the cast, so that the field holds just the two interfaces the command can
    // name.
    if (n > 1) {
        return head + ": unknown interface, ignored";
    }
    c.state.interface = static_cast<Interface>(n);
    Changed(c);
    return head + (n == 0 ? ": USB" : ": emulated serial port");
}

Meaning HPattern(Context &c, const Command &) {
    if (c.sink != nullptr) {
        // The pattern is a line of 48 letters in whatever style is current; the line feed then
        // puts it on paper.
        c.sink->PrintText(std::u16string(48, u'H'), c.style);
        c.sink->LineFeed();
    }
    Printed(c);
    return "vendor print H-pattern line";
}

constexpr uint8_t kBeeperOn = 0x08;
constexpr uint8_t kBeeperOff = 0x06;

Meaning VendorBeeper(Context &c, const Command &command) {
    const uint8_t n = command.arg(0);
    // Two fixed bytes stand for on and off. Reading the value as zero or not zero would take both
    // of them for on.
    if (n != kBeeperOn && n != kBeeperOff) {
        return "vendor beeper " + Number(n) + ": unknown value, ignored";
    }
    c.state.beeper = n == kBeeperOn;
    Changed(c);
    return std::string("vendor beeper ") + OnOff(c.state.beeper);
}

constexpr uint8_t kSensitivityFirst = 0x30;
constexpr uint8_t kSensitivitySecond = 0x31;

Meaning VendorSensitivity(Context &c, const Command &command) {
    const uint8_t which = command.arg(0);
    const int value = command.arg(1);
    // One command sets two separate values, and its first byte says which. An unknown kind changes
    // neither.
    if (which == kSensitivityFirst) {
        c.state.sensitivity = value;
    } else if (which == kSensitivitySecond) {
        c.state.sensitivityHigh = value;
    } else {
        return "vendor sensitivity: unknown value kind " + Number(which) + ", ignored";
    }
    Changed(c);
    return std::string("vendor black-mark sensitivity") +
           (which == kSensitivitySecond ? " (SensH) " : " ") + Number(value);
}

constexpr uint8_t kBlackMarkOn = 0x44;
constexpr uint8_t kBlackMarkOff = 0x66;

Meaning VendorBlackMark(Context &c, const Command &command) {
    const uint8_t n = command.arg(0);
    // As with the beeper, both values are non-zero and have to be compared by name; anything else
    // keeps the old setting.
    if (n != kBlackMarkOn && n != kBlackMarkOff) {
        return "vendor black mark " + Number(n) + ": unknown value, ignored";
    }
    c.state.blackMark = n == kBlackMarkOn;
    Changed(c);
    return std::string("vendor black mark ") + OnOff(c.state.blackMark);
}

// Shows a length in eighths of a millimetre: 300 units appear as 37.5 mm and 576 as 72 mm, since
// %g drops needless zeros.
std::string Eighths(int units) {
    char text[32];
    std::snprintf(text, sizeof text, "%d units (%g mm)", units, units / 8.0);
    return text;
}

Meaning VendorMaxLength(Context &c, const Command &command) {
    // Sent low byte first and stored in units; the conversion to millimetres is for the log.
    c.state.blackMarkMaxLength = static_cast<int>(FromLowHigh(command.arg(0), command.arg(1)));
    Changed(c);
    return "vendor black-mark maximum ticket length " + Eighths(c.state.blackMarkMaxLength);
}

Meaning VendorWidthLimit(Context &c, const Command &command) {
    c.state.blackMarkWidthLimit = static_cast<int>(FromLowHigh(command.arg(0), command.arg(1)));
    Changed(c);
    return "vendor black-mark width limit " + Eighths(c.state.blackMarkWidthLimit);
}

Meaning VendorDipSwitches(Context &c, const Command &command) {
    c.state.dipSwitches = command.arg(0);
    Changed(c);
    char text[48];
    std::snprintf(text, sizeof text, "vendor DIP switches %02X", c.state.dipSwitches);
    return std::string(text);
}

Meaning VendorPaperSaving(Context &c, const Command &command) {
    const uint8_t function = command.arg(0);
    const uint8_t value = command.arg(1);
    switch (function) {
        case 0:
            // Function 0 is a switch and not a percentage, so it returns its own text. Functions 1
            // to 3 leave the switch and share the ending below.
            c.state.removeTopBlank = value != 0;
            Changed(c);
            return std::string("vendor paper saving: top blank removal ") +
                   OnOff(c.state.removeTopBlank);
        case 1:
            c.state.blankLineCompression = value;
            break;
        case 2:
            c.state.lineSpacingCompression = value;
            break;
        case 3:
            c.state.barcodeHeightCompression = value;
            break;
        default:
            return "vendor paper saving: unknown function " + Number(function) + ", ignored";
    }
    Changed(c);
    // The empty first entry keeps the function number usable as the index. An unknown function has
    // returned by now, so the index is 1 to 3.
    static constexpr std::array<const char *, 4> kNames = {
        "", "blank-line compression", "line-spacing compression", "barcode-height compression"};
    return std::string("vendor paper saving: ") + kNames[function] + " " + Number(value) + "%";
}

Meaning VendorWifiCommand(Context &c, const Command &command) {
    const auto body = command.body();
    // The closing quote belongs to the command's terminator and is still in the body, so the last
    // byte comes off. The opening quote is part of the prefix.
    c.state.wifi.lastAtCommand = DecodeSettingText(AsText(body.first(body.size() - 1)));
    Changed(c);
    return "vendor Wi-Fi module command " + Quoted(c.state.wifi.lastAtCommand);
}

// "AT+NAME" name, then optionally CR LF "AT+PIN" pin, then the user's own module
// command directly after; a name or PIN ends at CR LF or where the next "AT+" begins.
constexpr std::string_view kAtName = "AT+NAME";
constexpr std::string_view kAtPin = "\r\nAT+PIN";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kAtHead = "AT+";

// Cuts a value from the front of rest and leaves the marker that ended it, so the caller can see
// what follows. When neither marker is found both searches give npos, and substr then takes
// everything.
std::string_view TakeValue(std::string_view &rest) {
    const size_t end = std::min(rest.find(kCrLf), rest.find(kAtHead));
    const std::string_view value = rest.substr(0, end);
    rest.remove_prefix(value.size());
    return value;
}

Meaning VendorBluetooth(Context &c, const Command &command) {
    constexpr size_t kTailLength = 6;  // CR LF CR LF 00 00
    const auto body = command.body();
    // The measure has found the six-byte ending, so the subtraction cannot go below zero.
    std::string_view rest = AsText(body.first(body.size() - kTailLength));
    if (rest.substr(0, kAtName.size()) != kAtName) {
        return "vendor Bluetooth block without AT+NAME, ignored";
    }
    rest.remove_prefix(kAtName.size());
    // From "AT+NAMEShop", CR LF, "AT+PIN1234AT+X" the name is Shop. The rest then starts with CR
    // LF "AT+PIN", which gives the PIN 1234 and leaves "AT+X" as the module command.
    const std::string_view name = TakeValue(rest);
    std::string_view pin;
    if (rest.substr(0, kAtPin.size()) == kAtPin) {
        rest.remove_prefix(kAtPin.size());
        pin = TakeValue(rest);
    }
    std::string text = "vendor Bluetooth";
    // An empty part leaves the stored value alone, so a command without a PIN does not erase the
    // earlier one.
    if (!name.empty()) {
        c.state.bluetoothName = DecodeSettingText(name);
        text += " name " + Quoted(c.state.bluetoothName);
    }
    if (!pin.empty()) {
        c.state.bluetoothPin = DecodeSettingText(pin);
        text += " PIN " + Quoted(c.state.bluetoothPin);
    }
    if (!rest.empty()) {
        c.state.bluetoothUserCommand = DecodeSettingText(rest);
        text += " module command " + Quoted(c.state.bluetoothUserCommand);
    }
    Changed(c);
    // With all three parts empty the command was a bare AT+NAME, which is logged as a query.
    return name.empty() && pin.empty() && rest.empty() ? text + " name query" : text;
}

Meaning VendorSetIp(Context &c, const Command &command) {
    // The bytes already stand in the order they are written in, so they are copied without
    // swapping.
    CopyAddress(c.state.network.ip, command.body());
    Changed(c);
    return "vendor set IP " + Dotted(command.body());
}

Meaning VendorSetMask(Context &c, const Command &command) {
    CopyAddress(c.state.network.mask, command.body());
    Changed(c);
    return "vendor set mask " + Dotted(command.body());
}

Meaning VendorSetGateway(Context &c, const Command &command) {
    CopyAddress(c.state.network.gateway, command.body());
    Changed(c);
    return "vendor set gateway " + Dotted(command.body());
}

Meaning VendorSetAddresses(Context &c, const Command &command) {
    const auto body = command.body();
    // Twelve bytes in a fixed order, address, mask and gateway of four bytes each. CopyAddress and
    // Dotted read just the first four of what they are given, so the open-ended spans do no harm.
    CopyAddress(c.state.network.ip, body.subspan(0));
    CopyAddress(c.state.network.mask, body.subspan(4));
    CopyAddress(c.state.network.gateway, body.subspan(8));
    Changed(c);
    return "vendor set IP " + Dotted(body.subspan(0)) + ", mask " + Dotted(body.subspan(4)) +
           ", gateway " + Dotted(body.subspan(8));
}

// security type, SSID, 00, pass phrase, 00
std::string ApplyWifi(Context &c, std::span<const uint8_t> params) {
    // The shape guarantees both NUL bytes, so the search below finds the first one.
    const std::string_view texts = AsText(params.subspan(1));
    const size_t end = texts.find('\0');
    c.state.wifi.securityType = params[0];
    c.state.wifi.ssid = DecodeSettingText(texts.substr(0, end));
    // Takes off the SSID with its NUL and the last NUL. For "AB", 00, "CD", 00 there are 6 bytes
    // and end is 2, so the pass phrase starts at 3 and has 6 - 2 - 2 = 2 bytes.
    c.state.wifi.passPhrase = DecodeSettingText(texts.substr(end + 1, texts.size() - end - 2));
    Changed(c);
    return "Wi-Fi security type " + Number(params[0]) + ", SSID " + Quoted(c.state.wifi.ssid) +
           ", pass phrase " + Quoted(c.state.wifi.passPhrase);
}

Meaning VendorSetWifi(Context &c, const Command &command) {
    return "vendor set " + ApplyWifi(c, command.body());
}

Meaning VendorSetEverything(Context &c, const Command &command) {
    const auto body = command.body();
    CopyAddress(c.state.network.ip, body.subspan(0));
    CopyAddress(c.state.network.mask, body.subspan(4));
    CopyAddress(c.state.network.gateway, body.subspan(8));
    // The last 13th fixed byte is the security type, so the Wi-Fi part starts at offset 12 and has
    // the layout of the separate Wi-Fi command. ApplyWifi also raises the changed mark for the
    // addresses stored above.
    return "vendor set IP " + Dotted(body.subspan(0)) + ", mask " + Dotted(body.subspan(4)) +
           ", gateway " + Dotted(body.subspan(8)) + ", " + ApplyWifi(c, body.subspan(12));
}

Meaning VendorSetId(Context &c, const Command &command) {
    // The ID is stored as four bytes like an address. Two kinds of row lead here, and one has a
    // NUL behind the ID, which the four-byte copy leaves out.
    CopyAddress(c.state.network.id, command.body());
    Changed(c);
    return "vendor set ID " + Dotted(command.body());
}

Meaning VendorSelfTest(Context &c, const Command &) {
    // Counted before the page is drawn, so the state handed to the sink already includes this
    // test.
    ++c.state.selfTests;
    Changed(c);
    if (c.sink != nullptr) {
        c.sink->PrintSelfTest(c.state);
    }
    Printed(c);
    return "vendor print the self-test page";
}

Meaning VendorSerialNumber(Context &c, const Command &command) {
    // The first body byte is the length of the text; the number itself starts behind it.
    c.state.serialNumber = DecodeSettingText(AsText(command.body().subspan(1)));
    Changed(c);
    return "vendor store serial number " + Quoted(c.state.serialNumber);
}

// ---------------------------------------------------------------------------------------
// The table

constexpr Shape Fixed(int args, ByteString tail = {}) {
    // A command with a known number of parameter bytes and, where given, an ending that must match
    // byte for byte.
    Shape s;
    s.kind = ShapeKind::Fixed;
    s.args = args;
    s.tail = tail;
    return s;
}

// After the fixed arguments comes a little-endian count of countBytes bytes, then that many data
// bytes. The count does not include itself.
constexpr Shape Counted(int args, int countBytes) {
    Shape s;
    s.kind = ShapeKind::Counted;
    s.args = args;
    s.countBytes = countBytes;
    return s;
}

// Fixed arguments followed by one or more texts, each with the same terminator behind it and at
// most maxText bytes long.
constexpr Shape Terminated(int args, ByteString terminator, int texts, size_t maxText) {
    Shape s;
    s.kind = ShapeKind::Terminated;
    s.args = args;
    s.terminator = terminator;
    s.texts = texts;
    s.maxText = maxText;
    return s;
}

// For commands whose length depends on their own parameters. The function gets the bytes after the
// prefix, the prefix length and whether the stream has ended.
constexpr Shape Custom(Extent (*measure)(std::span<const uint8_t>, size_t, bool)) {
    Shape s;
    s.kind = ShapeKind::Custom;
    s.measure = measure;
    return s;
}

// The limit holds for each text separately, so a command with two texts may carry twice as much.
constexpr size_t kMaxSettingText = 1024;
constexpr ByteString kVendor = {kUs, kEsc, kUs};

// Puts the three bytes shared by the vendor commands in front of the function bytes. Together they
// have to fit in the array of a ByteString.
constexpr ByteString Vendor(std::initializer_list<uint8_t> function) {
    ByteString prefix = kVendor;
    for (uint8_t b : function) {
        prefix.bytes[prefix.length++] = b;
    }
    return prefix;
}

// GS ( is the beginning of GS ( k, GS ( L and GS ( F, so a search has to prefer those longer
// prefixes; the order of the rows allows it by placing them first. When a handler changes what it
// reads from the body, the shape in its row has to change with it, as that is what guarantees the
// bytes.
const CommandRow kRows[] = {
    {{kNul}, "NUL", Custom(MeasureNulRun), NulRun},
    {{kHt}, "HT", Fixed(0), Tab},
    {{kLf}, "LF", Fixed(0), LineFeed},
    {{kFf}, "FF", Fixed(0), FormFeed},
    {{kCr}, "CR", Fixed(0), CarriageReturn},
    {{kCan}, "CAN", Fixed(0), Cancel},
    {{kDle, kEot}, "DLE EOT", Fixed(1), RealTime},

    {{kEsc, '@'}, "ESC @", Fixed(0), Initialize},
    {{kEsc, 'a'}, "ESC a", Fixed(1), Justify},
    {{kEsc, '!'}, "ESC !", Fixed(1), PrintMode},
    {{kEsc, 'M'}, "ESC M", Fixed(1), Font},
    {{kEsc, 'E'}, "ESC E", Fixed(1), Emphasized},
    {{kEsc, '-'}, "ESC -", Fixed(1), Underline},
    {{kEsc, 'p'}, "ESC p", Fixed(3), DrawerPulse},
    {{kEsc, 'J'}, "ESC J", Fixed(1), FeedDots},
    {{kEsc, 'd'}, "ESC d", Fixed(1), FeedLines},
    {{kEsc, 'v'}, "ESC v", Fixed(1), StatusRequest},
    {{kEsc, 't'}, "ESC t", Fixed(1), SelectCodeTable},
    {{kEsc, '2'}, "ESC 2", Fixed(0), DefaultLineSpacing},
    {{kEsc, '3'}, "ESC 3", Fixed(1), LineSpacing},
    {{kEsc, '='}, "ESC =", Fixed(1), Peripheral},
    {{kEsc, '{'}, "ESC {", Fixed(1), UpsideDown},
    {{kEsc, 'R'}, "ESC R", Fixed(1), International},
    {{kEsc, ' '}, "ESC SP", Fixed(1), RightSpacing},
    {{kEsc, '$'}, "ESC $", Fixed(2), AbsolutePosition},
    {{kEsc, '*'}, "ESC *", Custom(MeasureBitImage), BitImage},

    {{kFs, '.'}, "FS .", Fixed(0), ChineseOff},
    {{kFs, '&'}, "FS &", Fixed(0), ChineseOn},
    {{kFs, 'q'}, "FS q", Custom(MeasureNvLogos), DefineNvLogos},
    {{kFs, 'p'}, "FS p", Fixed(2), PrintNvLogo},
    {{kFs, '!'}, "FS !", Fixed(1), ChineseCharacterMode},
    {{kFs, '-'}, "FS -", Fixed(1), ChineseUnderline},

    {{kGs, 'V'}, "GS V", Custom(MeasureGsV), Cut},
    {{kGs, 'k'}, "GS k", Custom(MeasureGsK), Barcode},
    {{kGs, 'h'}, "GS h", Fixed(1), BarcodeHeight},
    {{kGs, 'w'}, "GS w", Fixed(1), BarcodeWidth},
    {{kGs, 'H'}, "GS H", Fixed(1), HriPosition},
    {{kGs, 'f'}, "GS f", Fixed(1), HriFont},
    {{kGs, '!'}, "GS !", Fixed(1), CharacterSize},
    {{kGs, 'B'}, "GS B", Fixed(1), Reverse},
    {{kGs, 'L'}, "GS L", Fixed(2), LeftMargin},
    {{kGs, 'W'}, "GS W", Fixed(2), PrintAreaWidth},
    {{kGs, 'T'}, "GS T", Custom(MeasureGsT), LinePosition},
    {{kGs, kFf}, "GS FF", Fixed(0), FeedToMark},
    {{kGs, 'r'}, "GS r", Fixed(1), Sensor},
    {{kGs, 'a'}, "GS a", Fixed(1), AutoStatusBack},
    {{kGs, 'I'}, "GS I", Fixed(1), PrinterId},
    {{kGs, 'v', '0'}, "GS v 0", Custom(MeasureRasterImage), RasterImage},
    {{kGs, '*'}, "GS *", Custom(MeasureDownloadedImage), DefineDownloadedImage},
    {{kGs, '/'}, "GS /", Fixed(1), PrintDownloadedImage},
    {{kGs, '(', 'k'}, "GS ( k", Custom(MeasureQr), Qr},
    {{kGs, '(', 'L'}, "GS ( L", Counted(0, 2), Graphics},
    {{kGs, '(', 'F'}, "GS ( F", Counted(0, 2), MarkPosition},
    {{kGs, '('}, "GS (", Counted(1, 2), OtherGsParen},
    {{kGs, '8', 'L'}, "GS 8 L", Counted(0, 4), DefineGraphicLarge},

    {{kStx, 0x03, 0x80, 0x00}, "H pattern", Fixed(0), HPattern},
    {Vendor({0xFF}), "vendor code page", Fixed(1, {kLf, kNul}), VendorCodePage},
    {Vendor({0x13, 0x14}), "vendor density", Fixed(1, {0, 0, 0, 0}), VendorDensity},
    {Vendor({0xBE}), "vendor serial speed", Fixed(1, {kLf, kNul}), VendorSerialSpeed},
    {Vendor({0xE1, 0x13, 0x14}), "vendor print width", Fixed(1, {0, 0, 0, 0}), VendorPrintWidth},
    {Vendor({0xB8, 0x13, 0x14}), "vendor interface", Fixed(1, {kNul}), VendorInterface},
    {Vendor({0x42, 'e', 'e', 'p'}), "vendor beeper", Fixed(1, {kLf, kNul}), VendorBeeper},
    {Vendor({0x83, 0x04, 0x05, 0x06}), "vendor sensitivity", Fixed(2), VendorSensitivity},
    {Vendor({0x80, 0x04, 0x05, 0x06}), "vendor black mark", Fixed(1), VendorBlackMark},
    {Vendor({0x81, 0x04, 0x05, 0x06}), "vendor maximum length", Fixed(2, {kNul}), VendorMaxLength},
    {Vendor({0x82, 0x04, 0x05, 0x06}), "vendor width limit", Fixed(2, {kNul}), VendorWidthLimit},
    {Vendor({0xBF}), "vendor DIP switches", Fixed(1, {kNul}), VendorDipSwitches},
    {Vendor({0x00, 0x0A}), "vendor paper saving", Fixed(2), VendorPaperSaving},
    {Vendor({0x00, 0x00, 0x01, 0xAA, kQuote}), "vendor Wi-Fi module command",
     Terminated(0, {kQuote}, 1, kMaxSettingText), VendorWifiCommand},
    {Vendor({0x62, 0x74, 0x73, kCr, kLf}), "vendor Bluetooth",
     Terminated(0, {kCr, kLf, kCr, kLf, kNul, kNul}, 1, kMaxSettingText), VendorBluetooth},
    {Vendor({0x22}), "vendor set IP", Fixed(4), VendorSetIp},
    {Vendor({0xB0}), "vendor set mask", Fixed(4), VendorSetMask},
    {Vendor({0xB1}), "vendor set gateway", Fixed(4), VendorSetGateway},
    {Vendor({0xB2}), "vendor set addresses", Fixed(12), VendorSetAddresses},
    {Vendor({0xB3}), "vendor set Wi-Fi", Terminated(1, {kNul}, 2, kMaxSettingText), VendorSetWifi},
    {Vendor({0xB4}), "vendor set everything", Terminated(13, {kNul}, 2, kMaxSettingText),
     VendorSetEverything},
    {Vendor({0x91, 0x00, 'I', 'P'}), "vendor set IP", Fixed(4), VendorSetIp},
    {Vendor({0x91, 0x00, 'I', 'D', 0x00, 0x77}), "vendor set ID", Fixed(4), VendorSetId},
    {Vendor({0x33}), "vendor set ID", Fixed(4, {kNul}), VendorSetId},
    {Vendor({0x67}), "vendor self test", Fixed(0), VendorSelfTest},
    {{kUs, kEsc, kStx, 0x13, 0x14, 0xBA, 0x77},
     "vendor serial number",
     Counted(0, 1),
     VendorSerialNumber},
};

}  // namespace

std::span<const CommandRow> CommandRows() {
    // The view refers to the table itself, which lives as long as the program, so callers may keep
    // it and pointers to its rows.
    return kRows;
}

// Finds where a command ends without running it. The data must begin with the row's prefix, which
// is not compared again here. The final flag says that no more bytes will come; Fixed and Counted
// shapes do not use it, so a command cut short there still answers NeedMore and the caller has to
// deal with the bytes left over.
Extent Measure(const CommandRow &row, std::span<const uint8_t> data, bool final) {
    const size_t p = row.prefix.size();
    const auto rest = data.subspan(p);
    const Shape &shape = row.shape;
    const size_t args = static_cast<size_t>(shape.args);
    switch (shape.kind) {
        case ShapeKind::Fixed: {
            if (rest.size() < args) {
                return NeedMore();
            }
            // The ending is compared byte by byte as far as it has arrived, so a wrong byte is
            // reported without waiting for the rest.
            for (size_t i = 0; i < shape.tail.size(); ++i) {
                if (args + i >= rest.size()) {
                    return NeedMore();
                }
                if (rest[args + i] != shape.tail[i]) {
                    // The length stops in front of the wrong byte, which can then be read as
                    // something else. For vendor density, with 5 prefix bytes and 1 argument, a
                    // wrong second ending byte gives 5 + 1 + 1 = 7.
                    return Malformed(p + args + i,
                                     "unexpected bytes where its fixed ending belongs");
                }
            }
            return Complete(p + args + shape.tail.size());
        }
        case ShapeKind::Counted: {
            const size_t head = args + static_cast<size_t>(shape.countBytes);
            if (rest.size() < head) {
                return NeedMore();
            }
            const size_t count =
                LittleEndian(rest.subspan(args, static_cast<size_t>(shape.countBytes)));
            // Must come before the sum below: a four-byte count can reach 4294967295, and adding
            // the head to it could wrap round where size_t has 32 bits.
            if (count > kMaxCommandBytes) {
                return Malformed(p + head, "declared length larger than the printer takes");
            }
            return rest.size() < head + count ? NeedMore() : Complete(p + head + count);
        }
        case ShapeKind::Terminated: {
            if (rest.size() < args) {
                return NeedMore();
            }
            const auto terminator = shape.terminator.view();
            size_t pos = args;
            for (int text = 0; text < shape.texts; ++text) {
                // Room for the longest text and its terminator, so a text of exactly maxText bytes
                // is still accepted: 1025 bytes for a text of 1024 closed by one NUL.
                const size_t window = shape.maxText + terminator.size();
                const auto searched = rest.subspan(pos, std::min(rest.size() - pos, window));
                const auto found = std::search(searched.begin(), searched.end(), terminator.begin(),
                                               terminator.end());
                // Waiting makes sense only while the window is not yet full and more bytes may
                // come. A terminator that has arrived in part counts as not found and is searched
                // for again from the start of its text next time.
                if (found == searched.end()) {
                    // As with GS k: at the end of the stream only the head is lost.
                    return searched.size() >= window || final ? Malformed(p, "text without its end")
                                                              : NeedMore();
                }
                // Moves past the terminator, so the next text starts directly behind it. Since the
                // match lies inside the data, pos cannot pass the end and the subtraction above
                // stays valid.
                pos += static_cast<size_t>(found - searched.begin()) + terminator.size();
            }
            return Complete(p + pos);
        }
        case ShapeKind::Custom:
            return shape.measure(rest, p, final);
    }
    return Malformed(p, "unknown shape");
}

// Text is decoded when it is printed, with the mode and code table in force at that moment, so a
// later ESC t or FS & does not change what is already on the line. Without a sink the decoding is
// skipped, but the run still counts as printing.
void PrintTextRun(Context &context, std::span<const uint8_t> text) {
    if (context.sink != nullptr) {
        context.sink->PrintText(DecodePrinterText(context.state, AsText(text)), context.style);
    }
    context.printed = true;
}

}  // namespace vprinter
