// The QR encoder the QR window loads at run time: reads the level and the module size
// from section "QR" of the settings file it is told about, encodes the text and leaves
// "TempQr.bmp" beside that settings file.

#include "config/qr/core/QrBitmap.h"
#include "config/qr/core/QrEncoderLibrary.h"
#include "link/Settings.h"

#include <qrencode.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#define KORVEX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The settings path of the last SetQrConFile, and the text the last success returned;
// the caller reads it before it unloads the library.
std::string configPath;
std::string lastStatus;

QRecLevel ToQrencode(QrErrorCorrection level) {
    switch (level) {
        case QrErrorCorrection::Low:
            return QR_ECLEVEL_L;
        case QrErrorCorrection::Medium:
            return QR_ECLEVEL_M;
        case QrErrorCorrection::Quartile:
            return QR_ECLEVEL_Q;
        case QrErrorCorrection::High:
            return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_Q;
}

const char *LevelLetter(QrErrorCorrection level) {
    static constexpr const char *letters[] = {"L", "M", "Q", "H"};
    return letters[static_cast<size_t>(level)];
}

std::string FolderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteWholeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    return std::fclose(file.release()) == 0 && written;
}

QrMatrix MatrixOf(const QRcode &code) {
    QrMatrix matrix;
    matrix.width = code.width;
    const size_t count = static_cast<size_t>(code.width) * code.width;
    matrix.dark.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Bit 0 of each byte of libqrencode's matrix is the module colour.
        matrix.dark[i] = (code.data[i] & 0x01) != 0;
    }
    return matrix;
}
}  // namespace

KORVEX_EXPORT void SetQrConFile(const char *path) {
    configPath = path == nullptr ? std::string() : UndoubleBackslashes(path);
}

// option: the window always passes an empty text; no option is defined.
KORVEX_EXPORT const char *EnQrText(const char *text, const char * /*option*/) {
    if (text == nullptr || configPath.empty()) {
        return nullptr;
    }
    const QrErrorCorrection level =
        ErrorCorrectionFromText(ReadIniTextFrom(configPath, kQrEccLevelKey.section,
                                                kQrEccLevelKey.key, kQrEccLevelKey.defaultValue))
            .value_or(*ErrorCorrectionFromText(kQrEccLevelKey.defaultValue));
    const int scale = ModuleSizeFromText(ReadIniTextFrom(configPath, kQrScaleKey.section,
                                                         kQrScaleKey.key, kQrScaleKey.defaultValue))
                          .value_or(*ModuleSizeFromText(kQrScaleKey.defaultValue));

    // Version 0 lets libqrencode pick the smallest version that holds the text; too long
    // a text for version 40 gives no symbol.
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeData(static_cast<int>(std::strlen(text)),
                          reinterpret_cast<const unsigned char *>(text), 0, ToQrencode(level)),
        &QRcode_free);
    if (!code) {
        return nullptr;
    }
    const std::vector<uint8_t> bitmap = QrBitmapFile(MatrixOf(*code), scale);
    if (bitmap.empty() || !WriteWholeFile(FolderOf(configPath) + "/" + kQrBitmapName, bitmap)) {
        return nullptr;
    }
    lastStatus = "QR version " + std::to_string(code->version) + ", level " + LevelLetter(level) +
                 ", " + std::to_string(code->width) + " modules, " + std::to_string(scale) +
                 " pixels per module";
    return lastStatus.c_str();
}
