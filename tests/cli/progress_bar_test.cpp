/*
 * Checks the text of a progress line and when a ProgressBar draws and erases it. The fixture gives
 * the bar a string stream and a clock that moves only when a test advances now_, so timing is
 * exact and nothing sleeps. Tests construct a bar, move the clock, report progress and compare
 * what was written.
 */
#include "progress_bar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

TEST(ProgressLine, ShowsTheShareDoneAsBarPercentageAndCounts)
{
    struct Case {
        std::size_t done;
        std::size_t total;
        const char* line;
    };
    // Both the bar and the percentage round down: 999 of 1000 fills 29 of 30 columns (29.97) and
    // shows 99 %, so a full bar appears only when all is done.
    const std::vector<Case> cases = {
        {0, 1000, "simulating [                              ] 0 % (0 of 1000)"},
        {1, 3, "simulating [##########                    ] 33 % (1 of 3)"},
        {999, 1000, "simulating [############################# ] 99 % (999 of 1000)"},  // rounded down: not done yet
        {1000000, 1000000, "simulating [##############################] 100 % (1000000 of 1000000)"},
        {1234, 0, "simulating: step 1234"},  // a total not known in advance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ProgressLine("simulating", c.done, c.total), c.line);
    }
}

// A bar on a fake clock that the test moves on; what it writes is kept.
class ProgressBarTest : public ::testing::Test {
protected:
    std::ostringstream written_;
    TimePoint now_{};
    // Reads now_ through this at each call, so a bar sees every later change to it.
    ProgressBar::Clock clock_ = [this] { return now_; };

    // The carriage return makes each drawing overwrite the one before. The total is fixed at 100,
    // so tests comparing with this must report 100 too.
    std::string line(std::size_t done) const { return "\r" + ProgressLine("simulating", done, 100); }
};

TEST_F(ProgressBarTest, OnATerminalDrawsAfterTheDelayAtMostEveryRedrawAndErasesAtTheEnd)
{
    ProgressBar bar(written_, true, "simulating", clock_);
    // One blank for each visible character; the - 1 leaves out the carriage return that line()
    // puts in front.
    const std::string erased = "\r" + std::string(line(99).size() - 1, ' ') + "\r";  // over the last line drawn
    struct Step {
        const char* what;
        std::chrono::milliseconds after;  // since the step before
        std::size_t done;
        std::string written;  // by this step
    };
    // The steps add up: 100 ms and kProgressDelay - 101 ms end 1 ms short of the delay, and the
    // next 1 ms reaches it exactly. The redraw steps meet their limit the same way, counted from
    // the last drawing.
    const std::vector<Step> steps = {
        {"a quick start shows nothing", 100ms, 1, ""},
        {"just before the delay", kProgressDelay - 101ms, 10, ""},
        {"the delay has passed", 1ms, 11, line(11)},
        {"too soon to draw again", kProgressRedraw - 1ms, 12, ""},
        {"the redraw interval has passed", 1ms, 13, line(13)},
        {"long after", 10s, 99, line(99)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Emptied before each update, so the comparison sees this step's output alone.
        written_.str("");
        now_ += step.after;
        bar.update(step.done, 100);
        EXPECT_EQ(written_.str(), step.written);
    }
    written_.str("");
    bar.finish();
    EXPECT_EQ(written_.str(), erased);
    written_.str("");
    bar.finish();  // erased once only
    EXPECT_EQ(written_.str(), "");
}

TEST_F(ProgressBarTest, WritesNothingWhereNoLineWasNeeded)
{
    struct Case {
        const char* what;
        bool terminal;
        std::chrono::milliseconds runTime;
    };
    const std::vector<Case> cases = {
        {"not a terminal, however long the run", false, 3600s},
        {"a terminal, but the run ends before the delay", true, kProgressDelay - 1ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        written_.str("");
        now_ = {};
        {
            // The inner scope destroys the bar before the check, so anything its destructor wrote
            // would be caught as well.
            ProgressBar bar(written_, c.terminal, "simulating", clock_);
            const ProgressReport report = bar.report();
            for (std::size_t done = 1; done <= 100; ++done) {
                // Whole milliseconds round down, so 100 steps never exceed runTime: 999 ms would
                // give steps of 9 ms, 900 ms in all.
                now_ += c.runTime / 100;
                report(done, 100);
            }
            bar.finish();
        }
        EXPECT_EQ(written_.str(), "");
    }
}

TEST_F(ProgressBarTest, ALineLeftDrawnIsErasedWhenTheBarEnds)
{
    // As when the calculation throws: the message must not land after the bar.
    {
        // finish() is left out on purpose: the end of the scope alone has to erase the line.
        ProgressBar bar(written_, true, "simulating", clock_);
        now_ += kProgressDelay;
        bar.update(5, 100);
    }
    EXPECT_EQ(written_.str(), line(5) + "\r" + std::string(line(5).size() - 1, ' ') + "\r");
}

}  // namespace
