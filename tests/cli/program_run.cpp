#include "program_run.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::chrono::milliseconds kWaitStep{10};

struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe makePipe()
{
    int ends[2];
    // Close-on-exec keeps these ends out of the program; dup2 clears the flag on the copies that
    // become its standard streams. If the program inherited in.write, it would never see the end
    // of its own input.
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    return {ends[0], ends[1]};
}

// Setting -1 makes a second call harmless, and both the drain loop and poll take a negative
// descriptor as closed.
void closeEnd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// A pseudo-terminal's master end, whose slave (terminal names) the child takes as its standard error.
int openTerminal(std::string& terminal)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr)
        throw std::runtime_error(std::string("pseudo-terminal: ") + std::strerror(errno));
    terminal = ptsname(master);
    return master;
}

// In the child, before exec: only what the setup asks, then exec or _exit.
// terminal names standard error's pseudo-terminal where the setup asks for one.
[[noreturn]] void startChild(std::vector<char*>& argv, const ProgramSetup& setup, const Pipe& in, const Pipe& out,
                             const Pipe& err, const std::string& terminal)
{
    if (!setup.inputFile.empty()) {
        const int fd = open(setup.inputFile.c_str(), O_RDONLY);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0)
            _exit(126);
    } else {
        dup2(in.read, STDIN_FILENO);
    }
    if (setup.closeOutput) {
        close(STDOUT_FILENO);
    } else if (!setup.outputFile.empty()) {
        const int fd = open(setup.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
            _exit(126);
    } else {
        dup2(out.write, STDOUT_FILENO);
    }
    if (setup.errorOnTerminal) {
        const int fd = open(terminal.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0)
            _exit(126);
    } else {
        dup2(err.write, STDERR_FILENO);
    }
    if (!setup.workingDirectory.empty() && chdir(setup.workingDirectory.c_str()) != 0)
        _exit(126);
    for (const std::string& setting : setup.environment) {
        const std::size_t eq = setting.find('=');
        setenv(setting.substr(0, eq).c_str(), eq == std::string::npos ? "" : setting.c_str() + eq + 1, 1);
    }
    if (setup.memoryLimitBytes > 0 && !SanitizedBuild()) {
        const rlimit limit{setup.memoryLimitBytes, setup.memoryLimitBytes};
        setrlimit(RLIMIT_AS, &limit);
    }
    if (setup.fileSizeLimitBytes > 0) {
        const rlimit limit{setup.fileSizeLimitBytes, setup.fileSizeLimitBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    signal(SIGPIPE, setup.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    if (setup.signalWhen || !setup.signalOnceErrorHolds.empty())
        signal(setup.signalSent, SIG_DFL);
    execve(argv[0], argv.data(), environ);
    _exit(127);
}

// One read from fd where poll found it ready, appended to text; fd closed at its end.
void readReady(const pollfd& polled, int& fd, std::string& text)
{
    if (!(polled.revents & (POLLIN | POLLHUP | POLLERR)))
        return;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    else
        closeEnd(fd);
}

// The program (the setup's, or isotope-pattern) and args after it.
std::vector<std::string> programWords(const std::vector<std::string>& args, const ProgramSetup& setup)
{
    std::vector<std::string> words{setup.program.empty() ? std::string(ISOTOPE_PATTERN_EXE) : setup.program};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// What the child is fed on its standard input: the setup's input, then its
// endless input over and over, up to kMaxRepeatedInputBytes more; none where
// the input is a file.
struct InputFeeder {
    explicit InputFeeder(const ProgramSetup& setup)
        : input(setup.inputFile.empty() ? setup.input : std::string_view{}),
          endless(setup.inputFile.empty() ? setup.endlessInput : std::string_view{}),
          feeding(!input.empty() || !endless.empty())
    {
    }

    // One write to fd, which is closed once the input is all fed (or the
    // child has gone) and left open once the endless input has fed enough.
    void feed(int& fd)
    {
        const std::string_view rest
            = fed < input.size() ? input.substr(fed) : endless.substr((fed - input.size()) % endless.size());
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n > 0)
            fed += static_cast<std::size_t>(n);
        if (n < 0 || (endless.empty() && fed == input.size())) {
            feeding = false;
            closeEnd(fd);
        } else if (fed >= input.size() + kMaxRepeatedInputBytes) {
            feeding = false;  // left open: the program sees no end of its input
        }
    }

    std::string_view input;
    std::string_view endless;
    std::size_t fed = 0;
    bool feeding = false;
};

// The child's wait status once it has ended; past the deadline kill9 is
// called (it kills the child) and the wait goes on.
template <class Kill>
int waitForExit(pid_t pid, std::chrono::steady_clock::time_point deadline, Kill& kill9)
{
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return status;
        if (std::chrono::steady_clock::now() >= deadline)
            kill9();
        std::this_thread::sleep_for(kWaitStep);
    }
}

}  // namespace

// Decided at compile time: GCC defines the macro, Clang answers through __has_feature. The inner
// #if is nested because a preprocessor without __has_feature could not parse it.
bool SanitizedBuild()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

ProgramRun RunProgram(const std::vector<std::string>& args, const ProgramSetup& setup)
{
    // A child that stops reading must not end the test with SIGPIPE.
    static const bool sigpipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)sigpipeIgnored;

    std::vector<std::string> words = programWords(args, setup);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    Pipe in = makePipe();
    Pipe out = makePipe();
    std::string terminal;
    Pipe err = setup.errorOnTerminal ? Pipe{openTerminal(terminal), -1} : makePipe();
    const auto deadline = std::chrono::steady_clock::now() + setup.timeout;
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0)
        startChild(argv, setup, in, out, err, terminal);
    closeEnd(in.read);
    closeEnd(out.write);
    closeEnd(err.write);
    if (setup.closeOutput || !setup.outputFile.empty())
        closeEnd(out.read);

    ProgramRun run;
    const auto kill9 = [&] {
        if (!run.timedOut)
            kill(pid, SIGKILL);
        run.timedOut = true;
    };
    // Feed and drain at once, so that neither side blocks on a full pipe.
    InputFeeder feeder(setup);
    if (!feeder.feeding)
        closeEnd(in.write);
    bool signalled = false;
    while (out.read >= 0 || err.read >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill9();
            break;
        }
        if (setup.signalWhen && !signalled && setup.signalWhen()) {
            kill(pid, setup.signalSent);
            signalled = true;
        }
        const bool watching = setup.signalWhen && !signalled;
        pollfd fds[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {feeder.feeding ? in.write : -1, POLLOUT, 0}};
        if (poll(fds, 3, static_cast<int>(watching ? std::min(left, kWaitStep).count() : left.count())) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))
            feeder.feed(in.write);
        readReady(fds[0], out.read, run.out);
        readReady(fds[1], err.read, run.err);
        if (!signalled && !setup.signalOnceErrorHolds.empty()
            && run.err.find(setup.signalOnceErrorHolds) != std::string::npos) {
            kill(pid, setup.signalSent);
            signalled = true;
        }
        if (out.read >= 0 && !setup.closeOutputOnceItHolds.empty()
            && run.out.find(setup.closeOutputOnceItHolds) != std::string::npos)
            closeEnd(out.read);
    }
    closeEnd(out.read);
    closeEnd(err.read);
    const int status = waitForExit(pid, deadline, kill9);
    closeEnd(in.write);
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

ProgramRun RunProgram(const std::vector<std::string>& args, std::string_view input,
                      const std::vector<std::string>& environment)
{
    ProgramSetup setup;
    setup.input = input;
    setup.environment = environment;
    return RunProgram(args, setup);
}
