/*
 * Adds subcommands to the parser; parsing one only records its full name and action in chosen, for
 * the caller to run later.
 */
#include "cli/Commands.h"

CLI::App *AddCommand(CLI::App &parent, const std::string &name, const std::string &description) {
    CLI::App *command = parent.add_subcommand(name, description);
    command->fallthrough();
    return command;
}

void OnChosen(CLI::App *command, ChosenCommand &chosen,
              std::function<void(CommandRun &run)> action) {
    std::string name = command->get_name();
    // Stops below the root, so p80 reads "set dip p80".
    for (const CLI::App *parent = command->get_parent(); parent && parent->get_parent();
         parent = parent->get_parent()) {
        name = parent->get_name() + " " + name;
    }
    command->callback([&chosen, name, action = std::move(action)] { chosen = {name, action}; });
}
