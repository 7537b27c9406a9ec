/*
 * Turns argv into the run of one command and an exit code. RunProgram sets the example table's
 * path, wraps standard input and output and calls dispatch, which finds the command among the
 * words, takes its name out and hands the rest to its runner. Help and version are answered
 * without starting a runner. Exceptions that reach dispatch become a message on standard error and
 * an exit code.
 */
#include "program.h"

#include "checked_output.h"
#include "commands.h"
#include "example_table.h"
#include "help_text.h"
#include "installed_files.h"
#include "message_text.h"
#include "option_scanner.h"
#include "option_table.h"
#include "standard_input.h"
#include "user_messages.h"

#include <algorithm>
#include <array>
#include <exception>
#include <initializer_list>
#include <iostream>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kVersionText = "isotope-pattern " ISOTOPE_VERSION "\n";
constexpr std::string_view kEndOfOptions = "--";

struct Command {
    std::string_view name;  // its options are CommandOptions(name)
    CommandRunner run;
};

// Drops the input stream so that RunMsData fits CommandRunner's signature; runSimulate does the
// same for RunSimulate.
int runMsData(const std::vector<std::string>& args, std::istream&, std::ostream& out, std::ostream& err)
{
    return RunMsData(args, out, err);
}

int runSimulate(const std::vector<std::string>& args, std::istream&, std::ostream& out, std::ostream& err)
{
    return RunSimulate(args, out, err);
}

// The commands; plot's runner is the program's own.
std::array<Command, 6> commandsWith(const CommandRunner& plot)
{
    return {{
        {"native", RunNative},
        {"mixture", RunMixture},
        {"ms-data", runMsData},
        {"correct", RunCorrect},
        {"simulate", runSimulate},
        {"plot", plot},
    }};
}

// Whether one of names stands among the options, before any "--".
bool asksFor(const std::vector<std::string>& words, std::initializer_list<std::string_view> names)
{
    for (const std::string& word : words) {
        if (word == kEndOfOptions)
            return false;
        for (std::string_view name : names)
            if (word == name)
                return true;
    }
    return false;
}

int dispatch(const std::vector<std::string>& words, const CommandRunner& plot, std::istream& in, std::ostream& out,
             std::ostream& err)
{
    const std::array<Command, 6> kCommands = commandsWith(plot);
    std::string_view commandName;  // once known, for the usage hint
    try {
        // Looked up before the command is searched for, so that help works with or without one.
        // Help wins when --version is given too.
        const bool help = asksFor(words, {"--help", "-h"});
        if (!help && asksFor(words, {"--version"})) {
            out << kVersionText;
            return kExitOk;
        }
        const std::size_t at = FirstValuePosition(words, ProgramOptions());
        // A position equal to words.size() means that no command stands among the words; with help
        // asked for, that is the request for the program's own help.
        if (at == words.size()) {
            if (help) {
                out << ProgramHelp();
                return kExitOk;
            }
            throw UsageError{"no command given (native, mixture, ms-data, correct, simulate or plot)"};
        }
        const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                          [&](const Command& c) { return c.name == words[at]; });
        if (command == kCommands.end())
            throw UsageError{"unknown command " + InputExcerpt(words[at])};
        if (help) {
            out << CommandHelp(command->name);
            return kExitOk;
        }
        // Set this late so that a usage error thrown above gets the hint for an empty name, and
        // one thrown by the runner gets its command's hint.
        commandName = command->name;
        // The words on both sides of the name are kept in order, so options may stand before the
        // command: with the name at position 1, args is word 0 followed by words 2, 3 and so on.
        std::vector<std::string> args(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(at));
        args.insert(args.end(), words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end());
        return command->run(args, in, out, err);
    } catch (const UsageError& e) {
        err << kMessagePrefix << e.message << '\n' << UsageHint(commandName) << '\n';
        // The handler for std::bad_alloc has to stay ahead of the one for std::exception, its base
        // class, which would otherwise take it.
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        err << kMessagePrefix << kOutOfMemoryMessage << '\n';
        return kExitCalculationFailed;
    } catch (const std::exception& e) {
        // What the commands do not foresee still ends with a message, not std::terminate.
        err << kMessagePrefix << e.what() << '\n';
        return kExitCalculationFailed;
    }
}

}  // namespace

int RunProgram(int argc, char** argv, const CommandRunner& plot)
{
    SetExampleTablePath(ExampleTableFor(RunningProgramDirectory(argv[0])));
    const std::vector<std::string> words(argv + 1, argv + argc);
    // Declared before the stream that reads through it, so that it is destroyed after that stream.
    DescriptorInputBuffer inBuffer(STDIN_FILENO);
    std::istream in(&inBuffer);
    return RunWithCheckedOutput([&](std::ostream& out) { return dispatch(words, plot, in, out, std::cerr); },
                                std::cerr);
}
