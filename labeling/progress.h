#pragma once

#include <cstddef>
#include <functional>

// How far a long calculation has come, for a front end to show: called with
// the steps done so far and the steps in all (0 < done <= total; total 0 where
// it cannot be known in advance, as for an iterative fit), from the
// calculating thread, after every step. The receiver decides how often it
// shows anything; an empty one is not called.
using ProgressReport = std::function<void(std::size_t done, std::size_t total)>;
