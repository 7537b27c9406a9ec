/*
 * Draws a one-line progress display on a terminal and wipes it again. update() gets the text from
 * ProgressLine and rewrites the line after a carriage return, while drawnWidth_ tells it and
 * finish() how many characters are on the screen. The callback from report() leads back into
 * update() through a plain pointer to the bar.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>

namespace {

constexpr std::size_t kPercent = 100;
constexpr char kDoneMark = '#';
constexpr char kToDoMark = ' ';

}  // namespace

std::string ProgressLine(std::string_view what, std::size_t done, std::size_t total)
{
    std::string line(what);
    if (total == 0) {
        line += ": step ";
        line += std::to_string(done);
        return line;
    }
    // Shares in whole numbers: done * 100 stays far inside std::size_t for any count of steps
    // a run can take.
    const std::size_t shown = std::min(done, total);
    // Rounding down keeps an unfinished run from looking complete: 1999 of 2000 gives 99 % and 29
    // of 30 marks. A done above total counts as total here, so the subtraction for the blanks
    // below can't wrap around.
    const std::size_t percent = shown * kPercent / total;
    const std::size_t filled = shown * kProgressBarWidth / total;
    line += " [";
    line.append(filled, kDoneMark);
    line.append(kProgressBarWidth - filled, kToDoMark);
    line += "] ";
    line += std::to_string(percent);
    line += " % (";
    line += std::to_string(done);
    line += " of ";
    line += std::to_string(total);
    line += ')';
    return line;
}

ProgressBar::ProgressBar(std::ostream& terminal, bool isTerminal, std::string what, Clock clock)
    : terminal_(terminal), isTerminal_(isTerminal), what_(std::move(what)), clock_(std::move(clock))
{
    if (isTerminal_)
        start_ = clock_();
}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::size_t done, std::size_t total)
{
    if (!isTerminal_)
        return;
    const auto now = clock_();
    // The first line waits only for the delay, as lastDrawn_ has no value until something is
    // drawn. With updates at 1900, 2000, 2200 and 2250 ms, those at 2000 and 2250 draw.
    if (now - start_ < kProgressDelay || (drawnWidth_ > 0 && now - lastDrawn_ < kProgressRedraw))
        return;
    const std::string line = ProgressLine(what_, done, total);
    // Blanks over what a longer line before left, should the counts shrink.
    const std::size_t blanks = drawnWidth_ > line.size() ? drawnWidth_ - line.size() : 0;
    terminal_ << '\r' << line << std::string(blanks, ' ') << std::flush;
    drawnWidth_ = line.size() + blanks;
    lastDrawn_ = now;
}

void ProgressBar::finish()
{
    // Makes a second call harmless, such as the destructor's after an explicit finish().
    if (drawnWidth_ == 0)
        return;
    terminal_ << '\r' << std::string(drawnWidth_, ' ') << '\r' << std::flush;
    drawnWidth_ = 0;
}

ProgressReport ProgressBar::report()
{
    return [this](std::size_t done, std::size_t total) { update(done, total); };
}

bool IsTerminalStandardError(const std::ostream& stream)
{
    // An ostream doesn't tell its descriptor, so the stream is recognised by its address.
    return &stream == &std::cerr && isatty(STDERR_FILENO) == 1;
}
