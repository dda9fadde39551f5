#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

// A window of a higher folder opened from a window of a lower one (the advanced settings
// window opens the network settings window): the program registers the opener by the
// window's class name at start-up, so the lower folder never includes the higher one.
using WindowOpener = std::function<void(QWidget *parent)>;
void RegisterWindowOpener(std::string_view windowClass, WindowOpener opener);
// Runs the registered opener; false when none was registered.
bool OpenRegisteredWindow(std::string_view windowClass, QWidget *parent);
