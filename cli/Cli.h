#pragma once

// korvex-cli: every test and setting of the program from a shell. Parses the command
// line, sets up the link as the program would, runs the command and reports it; returns
// the exit status (0 done, 1 refused input, 2 link failure).
int RunCli(int argc, char **argv);
