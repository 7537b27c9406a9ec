#pragma once

#include "figure_layout.h"
#include "labeled_mixture.h"
#include "native_calculation.h"

#include <string>
#include <vector>

// What each kind of figure shows: its title, axis titles, slots and series.
// The title is the formula without the blanks around it; the bars are the
// window's green for the native pattern and its red for a labeled one.

// The native pattern: one slot per row at the nominal mass BaseMass + row
// (180, 181 ... for C6H12O6), one green series in percent of the largest peak.
FigureContent NativeFigure(const std::string& formula, const NativeState& native);

// The native pattern in green and beside it the labeled mixture's values in
// red, each in percent of its own largest peak: the mixture's values, which
// are in percent of its rounded largest sum, are divided by their largest
// (101.5 and 50 become 100 and 49.26). Slots run from BaseMass over the
// masses of both. @pre mixture's masses ascend from native.BaseMass.
FigureContent MixtureFigure(const std::string& formula, const NativeState& native,
                            const std::vector<MixtureValue>& mixture);
