/*
 * Keeps one process-wide table of openers by window class name; registering a name again replaces
 * its opener, and opening a window looks the name up and calls what is stored.
 */
#include "controls/WindowOpeners.h"

#include <map>

namespace {
std::map<std::string, WindowOpener, std::less<>> &Openers() {
    static std::map<std::string, WindowOpener, std::less<>> openers;
    return openers;
}
}  // namespace

void RegisterWindowOpener(std::string_view windowClass, WindowOpener opener) {
    Openers()[std::string(windowClass)] = std::move(opener);
}

bool OpenRegisteredWindow(std::string_view windowClass, QWidget *parent) {
    const auto found = Openers().find(windowClass);
    if (found == Openers().end()) {
        return false;
    }
    found->second(parent);
    return true;
}
