#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

// The one failure type of the calculations. what() is the message for the
// user: it says what is wrong and, where it can, where and how to fix it.
class CalculationError : public std::runtime_error {
public:
    explicit CalculationError(const std::string& message) : std::runtime_error(message) {}

    // "where: cause", the place (a file's line, a cluster) apart from the
    // cause, so that one cause met at many places can be told once.
    CalculationError(const std::string& where, const std::string& cause)
        : std::runtime_error(where + ": " + cause), causeAt_(where.size() + 2)
    {
    }

    // Where the cause starts in what(): 0 when the message names no place apart.
    std::size_t causeAt() const { return causeAt_; }

private:
    std::size_t causeAt_ = 0;
};
