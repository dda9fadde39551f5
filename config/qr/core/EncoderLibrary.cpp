/*
 * Loads the encoder library, looks up its two exports and lets go of it again, at the latest in
 * the destructor. A failed load leaves all pointers null, which complete() reports.
 */
#include "config/qr/core/EncoderLibrary.h"

#include "link/ProgramFiles.h"

#include <dlfcn.h>

EncoderLibrary::EncoderLibrary(const std::string &name) {
    if (name.find('/') == std::string::npos) {
        for (const std::string &folder : ProgramLibraryFolders()) {
            handle_ = dlopen((folder + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle_ != nullptr) {
                break;
            }
        }
    }
    if (handle_ == nullptr) {
        // Reached by a name with a folder, and by a bare name that no program folder could supply.
        handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (handle_ != nullptr) {
        encode_ = reinterpret_cast<EnQrTextFunction>(dlsym(handle_, kEnQrTextName));
        setConfigFile_ = reinterpret_cast<SetQrConFileFunction>(dlsym(handle_, kSetQrConFileName));
    }
}

EncoderLibrary::~EncoderLibrary() {
    unload();
}

void EncoderLibrary::unload() {
    // Cleared before dlclose so that complete() turns false; a second call does nothing.
    encode_ = nullptr;
    setConfigFile_ = nullptr;
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}
