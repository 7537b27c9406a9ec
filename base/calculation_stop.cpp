#include "calculation_stop.h"

#include <utility>

namespace {

// The token of the innermost scope on this thread, null outside every scope.
thread_local const std::stop_token* current = nullptr;

}  // namespace

StopScope::StopScope(std::stop_token stop) : stop_(std::move(stop)), outer_(current)
{
    if (stop_.stop_possible())
        current = &stop_;
}

StopScope::~StopScope() { current = outer_; }

void ThrowIfStopped()
{
    if (current != nullptr && current->stop_requested())
        throw CalculationStopped{};
}

std::stop_token CurrentStop() { return current != nullptr ? *current : std::stop_token(); }
