#pragma once

#include <stdexcept>
#include <string>

// The one failure type of the calculations. what() is the message for the
// user: it says what is wrong and, where it can, where and how to fix it.
class CalculationError : public std::runtime_error {
public:
    explicit CalculationError(const std::string& message) : std::runtime_error(message) {}
};
