/*
 * Turns symbol data into a square grid of dark and light modules with libqrencode. Nothing is
 * thrown for data that cannot be encoded: the result then carries a refusal text that the caller
 * can report.
 */
#include "tools/virtual-printer/render/QrSymbol.h"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace vprinter {

namespace {

struct QrDeleter {
    void operator()(QRcode *code) const { QRcode_free(code); }
};

// Leaves printable false and the module grid empty, as QrEncoding starts out.
QrEncoding Refuse(std::string reason) {
    QrEncoding result;
    result.refusal = std::move(reason);
    return result;
}

}  // namespace

QrEncoding EncodeQr(std::string_view data, char ecc) {
    QRecLevel level = QR_ECLEVEL_L;
    switch (ecc) {
        case 'L':
            level = QR_ECLEVEL_L;
            break;
        case 'M':
            level = QR_ECLEVEL_M;
            break;
        case 'Q':
            level = QR_ECLEVEL_Q;
            break;
        case 'H':
            level = QR_ECLEVEL_H;
            break;
        default:
            return Refuse(std::string("QR: unknown error-correction level ") + ecc);
    }
    if (data.empty()) {
        return Refuse("QR: no symbol data stored");
    }
    std::unique_ptr<QRcode, QrDeleter> code;
    // The library tells why it failed through errno, so a value left by an earlier call must not
    // be taken for its reason.
    errno = 0;
    if (data.find('\0') == std::string_view::npos) {
        // A string_view need not end in a zero byte, which the C call relies on.
        const std::string text(data);
        // Version 0 lets the library pick the size; the final 1 keeps lower-case letters from
        // becoming capitals.
        code.reset(QRcode_encodeString(text.c_str(), 0, level, QR_MODE_8, 1));
    } else {
        // A zero byte ends a text, so such data can only go into one byte segment.
        code.reset(QRcode_encodeData(static_cast<int>(data.size()),
                                     reinterpret_cast<const unsigned char *>(data.data()), 0,
                                     level));
    }
    if (!code) {
        return Refuse(errno == ERANGE ? "QR: the data do not fit in version 40"
                                      : std::string("QR: ") + std::strerror(errno));
    }
    QrEncoding result;
    result.printable = true;
    result.modules.width = code->width;
    // A version 1 symbol, 21 modules wide, gives 441.
    const size_t count = static_cast<size_t>(code->width) * static_cast<size_t>(code->width);
    result.modules.dark.resize(count);
    // Bit 0 of each module byte is its colour; the other bits describe its role.
    for (size_t i = 0; i < count; ++i) {
        result.modules.dark[i] = (code->data[i] & 1) != 0;
    }
    return result;
}

}  // namespace vprinter
