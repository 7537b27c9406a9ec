/*
 * Starts the plot program on a null-terminated argument vector: by execv, which replaces the
 * process, or on Windows as a child that is waited for. The lines after the start report why it
 * failed.
 */
#include "plot_program.h"

#include "commands.h"
#include "message_text.h"

#include <cerrno>
#include <ostream>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

int RunPlotProgram(const std::filesystem::path& programDirectory, const std::vector<std::string>& args,
                   std::ostream& err)
{
    const std::filesystem::path program = programDirectory / kPlotProgramName;
    const std::string path = program.string();
    std::vector<std::string> words{path, "plot"};
    words.insert(words.end(), args.begin(), args.end());
    // The pointers lead into the strings of words, so words must stay unchanged from here on.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // Text still buffered would be lost once execv replaces the process.
    err.flush();
#ifdef _WIN32
    const intptr_t exitCode = _spawnv(_P_WAIT, path.c_str(), argv.data());
    if (exitCode != -1)
        return static_cast<int>(exitCode);
#else
    ::execv(path.c_str(), argv.data());
#endif
    // Read before the message is built, since later calls may overwrite errno.
    const int error = errno;
    err << kMessagePrefix << "plot cannot start " << PathForMessage(program) << ", the program that draws figures: "
        << std::system_category().message(error) << ". It is installed beside isotope-pattern.\n";
    return kExitCalculationFailed;
}
