#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vprinter {

// The modules of a QR symbol, row after row, width x width; no quiet zone.
struct QrModules {
    int width = 0;
    std::vector<bool> dark;
};

struct QrEncoding {
    bool printable = false;
    QrModules modules;
    std::string refusal;
};

// Encodes the stored symbol data with error-correction level 'L', 'M', 'Q' or 'H' and
// the smallest version that holds it, choosing numeric, alphanumeric and byte segments
// as a printer's QR engine does.
QrEncoding EncodeQr(std::string_view data, char ecc);

}  // namespace vprinter
