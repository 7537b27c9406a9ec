#pragma once

#include <cmath>
#include <cstddef>

// Welford's running mean and sum of squared deviations: one pass, and no
// cancellation between a large sum of squares and a squared mean when the
// values lie close together.
class RunningMoments {
public:
    void add(double value)
    {
        ++count_;
        const double delta = value - mean_;
        mean_ += delta / static_cast<double>(count_);
        squares_ += delta * (value - mean_);
    }

    std::size_t count() const { return count_; }
    double mean() const { return mean_; }
    // The sample standard deviation (n - 1 in the denominator). @pre count() > 1
    double sampleSd() const { return std::sqrt(squares_ / static_cast<double>(count_ - 1)); }

private:
    std::size_t count_ = 0;
    double mean_ = 0;
    double squares_ = 0;
};
