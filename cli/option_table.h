#pragma once

#include "option_scanner.h"

#include <span>
#include <string>
#include <string_view>

// Every option of the program is declared once, in option_table.cpp: its name,
// the name of its value, how often it may be given and what it means. Each
// command's list there names the options it takes, in the order of its help.
// The tables are built at first use; a list that names an undeclared option,
// an option that no command takes, or a wording for a command that does not
// take its option throws std::logic_error, so any run of a command shows it.

// The options that command takes, in the order of its help: what ScanWords
// reads of its words. command is "native", "mixture", "ms-data", "correct",
// "simulate" or "plot" (the figure's own options, without those of the
// command whose calculation it draws). Throws std::logic_error for another.
std::span<const KnownOption> CommandOptions(std::string_view command);

// The program's own flags (--help, -h, --version) and then every command's
// options, each once: what may stand before a command's name.
std::span<const KnownOption> ProgramOptions();

// What option means in command's help, its words to be wrapped (a blank
// written as kKeptBlank stays). Throws std::logic_error for an option that
// command does not take.
std::string OptionHelp(std::string_view command, std::string_view option);
