#pragma once

// The message of the labeled and the MS data calculations when the user has
// typed no usable values.
inline constexpr const char* kPleaseEnterValues = "please enter values!";
