#pragma once

#include <stop_token>

// The cooperative stop of a long calculation, so that a front end that no
// longer wants a run (a window's Cancel, or its closing) ends it within a
// fraction of a second, never by killing a thread. The thread that runs the
// calculation holds a StopScope with the run's stop_token; the long loops
// (building species patterns, the fit, the replicates) call ThrowIfStopped()
// at steps far shorter than that. A calculation that hands its work to threads
// of its own passes CurrentStop() on to them.

// What ThrowIfStopped throws. Neither a CalculationError nor a std::exception,
// so that no step takes it for a failure of its own: it passes up to the
// function that holds the scope, which ends the run there.
struct CalculationStopped {};

// While it lives, the calculations on this thread stop once stop is requested.
// A token that can never stop (a default one) leaves the scope around it in force.
class StopScope {
public:
    explicit StopScope(std::stop_token stop);
    ~StopScope();  // the scope around it holds again
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    std::stop_token stop_;
    const std::stop_token* outer_;
};

// Throws CalculationStopped once the stop of this thread's StopScope is
// requested; nothing on a thread without one.
void ThrowIfStopped();

// The stop token of this thread's StopScope; one that never stops without one.
std::stop_token CurrentStop();
