#pragma once

#include <string>
#include <string_view>

// What `isotope-pattern --help` prints: every command's usage lines, a line
// on what each does, and what all of them share (where options stand, the
// isotope table, the size limits, the exit codes).
std::string ProgramHelp();

// What `isotope-pattern COMMAND --help` prints: the command's usage lines,
// what it does, each of its options (CommandOptions) with what it means, and
// the exit codes. command is one of ProgramHelp's commands.
std::string CommandHelp(std::string_view command);

// The line under a usage message that says where the usage is:
// "Try 'isotope-pattern correct --help' for its usage.", or
// "Try 'isotope-pattern --help' for its usage." for an empty command.
std::string UsageHint(std::string_view command);
