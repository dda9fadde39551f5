#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

#include "cli/CommandRun.h"

// The command the command line chose, with its action; the action runs once the link is
// set up.
struct ChosenCommand {
    std::string name;
    std::function<void(CommandRun &run)> action;
};

// A command under parent whose options may be mixed with the program's own (link,
// language, output); when it is the one given, action becomes the chosen command.
CLI::App *AddCommand(CLI::App &parent, const std::string &name, const std::string &description);
void OnChosen(CLI::App *command, ChosenCommand &chosen,
              std::function<void(CommandRun &run)> action);

// The groups of commands, each in its own file.
void AddSendCommands(CLI::App &app, ChosenCommand &chosen);
void AddTestCommands(CLI::App &app, ChosenCommand &chosen);
void AddSettingCommands(CLI::App &set, ChosenCommand &chosen);
void AddDipCommands(CLI::App &set, ChosenCommand &chosen);
void AddNetworkCommands(CLI::App &set, ChosenCommand &chosen);
void AddPictureCommands(CLI::App &app, ChosenCommand &chosen);
void AddQrCommand(CLI::App &app, ChosenCommand &chosen);
void AddListCommands(CLI::App &app, ChosenCommand &chosen);
void AddDiscoveryCommands(CLI::App &app, ChosenCommand &chosen);
void AddPanelCommands(CLI::App &app, ChosenCommand &chosen);
void AddStatusCommands(CLI::App &app, ChosenCommand &chosen);
