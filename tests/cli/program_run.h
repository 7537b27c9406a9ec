#pragma once

#include <chrono>
#include <csignal>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a run of the built isotope-pattern program gave.
struct ProgramRun {
    int exitCode = -1;      // -1 when it did not end normally (a signal)
    int signal = 0;         // the signal that ended it, else 0
    bool timedOut = false;  // killed for taking longer than its timeout
    std::string out;
    std::string err;
};

// How much a repeated input feeds at most, so that a program that reads all
// of it before doing anything waits instead of filling the memory.
inline constexpr std::size_t kMaxRepeatedInputBytes = 16 * 1024 * 1024;

// How RunProgram connects the program and how long it may take.
struct ProgramSetup {
    std::string_view input;                // written to standard input, which is then closed
    std::vector<std::string> environment;  // name=value settings added ("HOME=" sets it empty)
    std::string inputFile;                 // standard input read from this file instead of input
    std::string outputFile;                // standard output written to this file (such as /dev/full), not to out
    bool closeOutput = false;              // standard output closed when the program starts
    // After input, this written again and again, as `yes` does, up to
    // kMaxRepeatedInputBytes; standard input then stays open until the program ends.
    std::string_view endlessInput;
    // The reading end of standard output closed once out holds this, as `| head` does.
    std::string closeOutputOnceItHolds;
    bool ignoreSigpipe = false;           // the program starts with SIGPIPE ignored
    std::size_t memoryLimitBytes = 0;     // the program's address space, 0 for no limit (none under ASan)
    std::size_t fileSizeLimitBytes = 0;   // the largest file the program may write, 0 for no limit
    std::chrono::milliseconds timeout{60'000};  // then it is killed and timedOut set
    std::string program;                   // run instead of isotope-pattern when set (a path, such as /bin/sh)
    std::string workingDirectory;          // the program starts here when set, else in the test's own
    // Asked as the run goes (every few ms); once it holds, signalSent goes to
    // the program, which starts with that signal's default action.
    std::function<bool()> signalWhen;
    int signalSent = SIGTERM;
    // Standard error a terminal (a pseudo-terminal, whose output is err; its
    // line breaks come as "\r\n"), as a user's shell gives it.
    bool errorOnTerminal = false;
    // signalSent goes to the program once err holds this, as signalWhen does.
    std::string signalOnceErrorHolds;
};

// Runs the program with args, each word passed as it is (no shell), set up as
// setup says.
ProgramRun RunProgram(const std::vector<std::string>& args, const ProgramSetup& setup);

// Whether this build runs under AddressSanitizer, whose address space and pace
// say nothing of the program's own memory and time.
bool SanitizedBuild();

// The same with standard input fed from input and name=value settings added to
// the environment.
ProgramRun RunProgram(const std::vector<std::string>& args, std::string_view input = {},
                      const std::vector<std::string>& environment = {});
