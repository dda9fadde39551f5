// An encoder that writes down, at the moment it is called, the path it was handed and
// the "QR" keys it finds in that file, one line per call in "spy-calls.txt" beside it.
// Its answer is the "Answer" key of section "Spy" ("<null>" for a null pointer). It
// writes no bitmap of its own: when key "Bitmap" of section "Spy" names a file, that
// file's bytes become "TempQr.bmp".

#include "config/qr/core/QrEncoderLibrary.h"
#include "link/Conversions.h"
#include "link/Settings.h"

#include <fstream>
#include <string>

#define SPY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string receivedPath;
std::string answer;

std::string Read(const std::string &path, const char16_t *section, const char16_t *key,
                 const char16_t *fallback) {
    return ToUtf8(ReadIniTextFrom(path, section, key, fallback));
}
}  // namespace

#ifndef KORVEX_SPY_WITHOUT_SETQRCONFILE
SPY_EXPORT void SetQrConFile(const char *path) {
    receivedPath = path;
}
#endif

SPY_EXPORT const char *EnQrText(const char *text, const char *option) {
    const std::string path = UndoubleBackslashes(receivedPath);
    const std::string folder = path.substr(0, path.rfind('/'));
    std::ofstream(folder + "/spy-calls.txt", std::ios::app)
        << receivedPath << '|' << Read(path, u"QR", u"ECCLevel", u"-") << '|'
        << Read(path, u"QR", u"Scale", u"-") << '|' << text << '|' << option << '\n';
    const std::string bitmap = Read(path, u"Spy", u"Bitmap", u"");
    if (!bitmap.empty()) {
        std::ifstream source(bitmap, std::ios::binary);
        std::ofstream(folder + "/TempQr.bmp", std::ios::binary | std::ios::trunc) << source.rdbuf();
    }
    answer = Read(path, u"Spy", u"Answer", u"spy encoded");
    return answer == "<null>" ? nullptr : answer.c_str();
}
