#pragma once

#include <cstddef>
#include <functional>

// How far a long calculation has come, for a front end to show: called with
// the steps done so far and the steps in all (done <= total; total 0 where
// it cannot be known in advance, as for an iterative fit), from the
// calculating thread, after every step; a calculation whose steps are long
// may call it within a step too, with the steps done before it (0 before the
// first), so that the front end hears that it goes on. The receiver decides
// how often it shows anything; an empty one is not called.
using ProgressReport = std::function<void(std::size_t done, std::size_t total)>;
