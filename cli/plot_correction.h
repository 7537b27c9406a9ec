#pragma once

#include "figure_options.h"
#include "plot_plan.h"

#include <istream>
#include <string>
#include <vector>

// plot correct: a figure per cluster of a measurements table or the one typed
// cluster, per group of --group-by, or per metabolite with --stacked; the
// clusters of --sample and --metabolite alone. With two tracers a figure per
// cluster alone. words are correct's (WordsWithoutFigureOptions); standard
// input ("-") is read from in. Throws UsageError for words that do not go
// together, CalculationError when nothing can be drawn.
PlotPlan CorrectionPlan(const std::vector<std::string>& words, const FigureOptions& figure, std::istream& in);
