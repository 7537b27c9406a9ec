#pragma once

#include "progress.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

// A progress bar for runs that take long, drawn on a terminal's line: nothing
// in a run's first kProgressDelay (most runs end before), then the line
// redrawn at most every kProgressRedraw, erased when the run ends. Nothing at
// all is written to a stream that is not a terminal.
inline constexpr std::chrono::milliseconds kProgressDelay{2000};
inline constexpr std::chrono::milliseconds kProgressRedraw{250};

// The line: "simulating [##########          ] 50 % (500 of 1000)", the bar
// kProgressBarWidth characters wide, the percentage rounded down; for a total
// of 0 (not known) "correcting: step 1234".
inline constexpr std::size_t kProgressBarWidth = 30;
std::string ProgressLine(std::string_view what, std::size_t done, std::size_t total);

class ProgressBar {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // what names the work in the line ("simulating"); the run starts now.
    ProgressBar(std::ostream& terminal, bool isTerminal, std::string what,
                Clock clock = std::chrono::steady_clock::now);
    ~ProgressBar();  // erases the line as finish() does
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(std::size_t done, std::size_t total);
    // Erases the line, if one was drawn, so that what follows starts on a clean line.
    void finish();
    // A report that updates this bar; it must not outlive the bar.
    ProgressReport report();

private:
    std::ostream& terminal_;
    bool isTerminal_;
    std::string what_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
    std::size_t drawnWidth_ = 0;  // characters of the line on the terminal, 0 when none
};

// Whether stream is the process's standard error and that is a terminal.
bool IsTerminalStandardError(const std::ostream& stream);
