#pragma once

#include "calculation_error.h"
#include "cluster_figures.h"
#include "figure_content.h"
#include "figure_options.h"
#include "input_files.h"

#include <string>
#include <vector>

// The figures of a calculation for plot, the failures of the parts that have
// none, and warnings that fail nothing.
struct PlotPlan {
    std::vector<NamedFigure> figures;
    std::vector<std::string> failures;
    std::vector<std::string> notes;
    InputFiles inputs;  // what the calculation read, which no figure may be written over
};

// A plan of the one figure content, its file named from name.
PlotPlan OneFigure(const std::string& name, FigureContent content);

// A calculation's message with what it was about in front, as the commands print it.
CalculationError AboutInput(const std::string& what, const CalculationError& e);

// The files that the calculation is to read, once -o FILE is known to be none
// of them (UsageError otherwise); the files of -o DIR/ are checked when their
// names are known.
InputFiles CheckedPlotInputs(const FigureOptions& figure, InputFiles inputs);
