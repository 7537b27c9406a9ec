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

// The message of the CalculationError that call throws, for tests that go on
// with it; records a failure and gives "" when the call throws none.
template <typename Call>
std::string CalculationErrorMessage(Call&& call)
{
    try {
        call();
    } catch (const CalculationError& e) {
        return e.what();
    }
    ADD_FAILURE() << "no CalculationError was thrown";
    return {};
}
