#pragma once

// Messages that more than one calculation or front end shows.

// The labeled and the MS data calculations when the user has typed no usable values.
inline constexpr const char* kPleaseEnterValues = "please enter values!";

// The message when a calculation runs out of memory.
inline constexpr const char* kOutOfMemoryMessage = "There is not enough memory for this calculation.";
