#pragma once

#include "config/qr/core/QrEncoderLibrary.h"

#include <string>

// One load of the encoder library, unloaded when it goes. A name without a folder is
// looked for in the program's own folders first (beside the executable in a build,
// <prefix>/lib/korvex when installed: link/ProgramFiles.h), then along the usual library
// path; the run path alone is not enough, as a sanitizer's dlopen hook makes the loader
// search the hook's run path instead of the program's. A missing export stays null and
// is never called.
class EncoderLibrary {
  public:
    explicit EncoderLibrary(const std::string &name);
    ~EncoderLibrary();
    EncoderLibrary(const EncoderLibrary &) = delete;
    EncoderLibrary &operator=(const EncoderLibrary &) = delete;

    // Both exports found.
    bool complete() const { return encode_ != nullptr && setConfigFile_ != nullptr; }
    // Only when complete().
    void setConfigFile(const std::string &path) const { setConfigFile_(path.c_str()); }
    // The answer lives in the library, so it is judged here, before unloading.
    bool encode(const std::string &text) const {
        return EncoderSucceeded(encode_(text.c_str(), ""));
    }
    void unload();

  private:
    void *handle_ = nullptr;
    EnQrTextFunction encode_ = nullptr;
    SetQrConFileFunction setConfigFile_ = nullptr;
};
