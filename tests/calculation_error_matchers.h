#pragma once

#include "calculation_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

// A matcher for a call that must throw CalculationError with a message that
// matches: EXPECT_THAT([&] { ParseFormula("h2o"); }, ThrowsCalculationError(HasSubstr("incorrect"))).
template <typename MessageMatcher>
auto ThrowsCalculationError(MessageMatcher message)
{
    return ::testing::ThrowsMessage<CalculationError>(message);
}

// The message of the CalculationError that call throws; "" when it throws none
// (a message is never empty).
template <typename Call>
std::string ThrownMessage(Call&& call)
{
    try {
        call();
    } catch (const CalculationError& e) {
        return e.what();
    }
    return {};
}

// The same for tests that go on with the message of a call that must throw:
// records a failure when it throws none.
template <typename Call>
std::string CalculationErrorMessage(Call&& call)
{
    std::string message = ThrownMessage(call);
    if (message.empty())
        ADD_FAILURE() << "no CalculationError was thrown";
    return message;
}
