/*
 * Helpers shared by the kinds of plot: they wrap a single figure in a plan, name the subject of an
 * error and check the output file against the inputs.
 */
#include "plot_plan.h"

#include "command_inputs.h"
#include "figure_file_names.h"
#include "message_text.h"

#include <utility>

PlotPlan OneFigure(const std::string& name, FigureContent content)
{
    PlotPlan plan;
    plan.figures.push_back({SafeFileStem({name}), std::move(content)});
    return plan;
}

CalculationError AboutInput(const std::string& what, const CalculationError& e)
{
    return CalculationError(what + ": " + e.what());
}

InputFiles CheckedPlotInputs(const FigureOptions& figure, InputFiles inputs)
{
    // For a folder, output is no file to be written.
    if (!figure.toFolder)
        RefuseWritingOverInput("-o " + PathForMessage(figure.output), figure.output, inputs);
    return inputs;
}
