/*
 * Turns hexadecimal text into bytes, opens client connections and runs byte streams through the
 * interpreter for the virtual printer's tests. Decode feeds a stream to a StreamInterpreter
 * working on the caller's PrinterState and gathers the reply together with the meaning and offset
 * of each log entry. A RecordingSink handed to it notes drawing calls as lines of text, so a test
 * can compare what was drawn with plain strings. The rest builds input for such tests.
 */
#include "tests/tools/virtual-printer/VprinterTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "link/Conversions.h"
#include "platform/Sockets.h"

namespace vprinter::test {

// A pair of digits makes one byte: 1B is 1 * 16 + 11 = 27. Spaces are skipped wherever they stand,
// even inside a pair, and empty text gives no bytes. Other characters and a leftover digit throw,
// so a typing mistake cannot quietly shift the bytes after it.
std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> bytes;
    // Holds the first digit of a pair. It is -1 when none is waiting, as 0 is itself a digit.
    int high = -1;
    for (char ch : text) {
        int digit = -1;
        if (ch >= '0' && ch <= '9') {
            digit = ch - '0';
        } else if (ch >= 'A' && ch <= 'F') {
            digit = ch - 'A' + 10;
        } else if (ch >= 'a' && ch <= 'f') {
            digit = ch - 'a' + 10;
        } else if (ch == ' ') {
            continue;
        } else {
            throw std::invalid_argument("not hexadecimal: " + std::string(text));
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0) {
        throw std::invalid_argument("odd number of digits: " + std::string(text));
    }
    return bytes;
}

// Returns the open socket, which the caller must close, or -1 if the address is malformed or any
// step fails.
int ConnectAndSend(const std::string &address, int port, std::string_view bytes) {
    in_addr host{};
    if (inet_pton(AF_INET, address.c_str(), &host) != 1) {
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = Ipv4SocketAddress(ntohl(host.s_addr), static_cast<uint16_t>(port));
    // The order matters: connect is tried only on a valid socket, and send only once connected. A
    // partial send counts as a failure too.
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0 ||
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto &part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<uint8_t> Repeat(uint8_t byte, size_t count) {
    return std::vector<uint8_t>(count, byte);
}

void RecordingSink::PrintText(std::u16string_view text, const TextStyle &style) {
    // Only font B and centring leave a mark. Other style settings do not show in the recorded
    // line.
    calls.push_back("PrintText " + ToUtf8(text) + (style.fontB ? " fontB" : "") +
                    (style.align == Align::Center ? " centre" : ""));
}

namespace {

std::string PictureCall(const char *name, int widthDots, int heightDots,
                        const std::vector<uint8_t> &rows, int scaleX, int scaleY, Align align) {
    // Records how many bytes the picture has, not what they are; the callers keep the content in
    // lastRaster.
    return std::string(name) + " " + std::to_string(widthDots) + "x" + std::to_string(heightDots) +
           " bytes " + std::to_string(rows.size()) + " scale " + std::to_string(scaleX) + "x" +
           std::to_string(scaleY) + (align == Align::Center ? " centre" : "");
}

}  // namespace

void RecordingSink::PrintRaster(int widthDots, int heightDots, const std::vector<uint8_t> &rows,
                                int scaleX, int scaleY, Align align) {
    calls.push_back(PictureCall("PrintRaster", widthDots, heightDots, rows, scaleX, scaleY, align));
    // Shared with AddBitImage, so it holds the latest picture of either kind.
    lastRaster = rows;
}

void RecordingSink::AddBitImage(int widthDots, int heightDots, const std::vector<uint8_t> &rows,
                                int scaleX, int scaleY, Align align) {
    calls.push_back(PictureCall("AddBitImage", widthDots, heightDots, rows, scaleX, scaleY, align));
    lastRaster = rows;
}

void RecordingSink::PrintBarcode(int type, std::string_view data, int heightDots, int moduleWidth,
                                 int hri, Align align) {
    calls.push_back("PrintBarcode " + std::to_string(type) + " " + std::string(data) + " h" +
                    std::to_string(heightDots) + " w" + std::to_string(moduleWidth) + " hri" +
                    std::to_string(hri) + (align == Align::Center ? " centre" : ""));
}

void RecordingSink::PrintQr(std::string_view data, int moduleSize, char ecc, Align align) {
    calls.push_back("PrintQr " + std::string(data) + " size" + std::to_string(moduleSize) + " " +
                    ecc + (align == Align::Center ? " centre" : ""));
}

void RecordingSink::PrintSelfTest(const PrinterState &state) {
    // Records the counter as it stands at the moment of the call.
    calls.push_back("PrintSelfTest " + std::to_string(state.selfTests));
}

Decoded Decode(PrinterState &state, const std::vector<uint8_t> &bytes, PrintSink *sink,
               bool flush) {
    Decoded decoded;
    // The interpreter lives for this one call, so a command cut off at the end is not continued by
    // the next Decode. What carries over is the caller's state.
    StreamInterpreter interpreter(state, sink, [&](const LogEntry &entry) {
        decoded.meanings.emplace_back(MeaningOf(entry));
        decoded.offsets.push_back(entry.offset);
    });
    decoded.reply = interpreter.Feed(bytes);
    if (flush) {
        // Comes after the whole stream has been fed, so entries for an unfinished tail are listed
        // last. Anything Flush does leaves the reply as Feed returned it.
        interpreter.Flush();
    }
    return decoded;
}

}  // namespace vprinter::test
