#include "measured_rows.h"

#include "calculation_error.h"
#include "cluster_description.h"
#include "message_text.h"
#include "number_text.h"
#include "pattern.h"

#include <algorithm>

namespace {

constexpr char kDecimalMark = '.';

std::string quotedInput(std::string_view text) { return "\"" + InputExcerpt(text) + "\""; }

// Whether text is "k" or "M+k" (blanks around allowed) for a whole number k,
// however large.
bool isWrittenPosition(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.starts_with(kPositionPrefix))
        text.remove_prefix(kPositionPrefix.size());
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Why an isotopologue field gives no position.
std::string isotopologueProblem(std::string_view text)
{
    if (TrimBlanks(text).empty())
        return "the isotopologue is empty: write k or M+k for M+k (0, 1, M+2 ...).";
    if (isWrittenPosition(text))
        return quotedInput(text) + " lies beyond M+" + std::to_string(kMaxPatternRows)
               + ", the last isotopologue a cluster may have.";
    return quotedInput(text) + " is not an isotopologue: write k or M+k for M+k (0, 1, M+2 ...).";
}

void readResolution(const MeasurementTable& measurements, const TsvRecord& record, OpenCluster& open)
{
    const std::optional<std::size_t> column = measurements.columns().resolution;
    if (!column)
        return;
    std::string problem = AddResolutionField(measurements.field(record, column),
                                             measurements.table().place(record, *column), record.lineNumber,
                                             open.resolution);
    if (!problem.empty())
        open.problems.push_back(std::move(problem));
}

}  // namespace

std::string NumberProblem(std::string_view text)
{
    if (NumberFault(text, kDecimalMark) != NumberTextFault::NotANumber)
        return NotANumberReason(text, kDecimalMark);
    const std::string hint = DecimalSeparatorHint(text, kDecimalMark);
    return quotedInput(text) + " is not a number." + (hint.empty() ? " Numbers use '.' as the decimal mark." : hint);
}

void ReadMeasuredRow(const MeasurementTable& measurements, const TsvRecord& record, bool named, OpenCluster& open)
{
    const MeasurementColumns& columns = measurements.columns();
    // Line numbers fit: the measurements are below 4 GB.
    const auto line = static_cast<std::uint32_t>(record.lineNumber);
    if (open.rows++ == 0)
        open.firstLine = line;
    open.lastLine = line;
    const std::string_view isotopologue = measurements.field(record, columns.isotopologue);
    const std::string_view area = measurements.field(record, columns.area);
    // Offsets fit as line numbers do.
    const std::optional<std::size_t> position = named ? std::optional(record.offset) : ReadIsotopologue(isotopologue);
    const std::optional<double> value = TextToNumber(area, kDecimalMark);
    if (!position)
        open.problems.push_back(measurements.table().place(record, columns.isotopologue) + ": "
                                + isotopologueProblem(isotopologue));
    if (!value)
        open.problems.push_back(measurements.table().place(record, columns.area) + ": "
                                + (TrimBlanks(area).empty() ? std::string("the area is empty.") : NumberProblem(area)));
    if (position && value)
        open.values.push_back({line, static_cast<std::uint32_t>(*position), *value});
    readResolution(measurements, record, open);
}

std::string ClusterRowsPlace(const MeasurementTable& measurements, const OpenCluster& open,
                             const BatchCluster& cluster)
{
    std::string text = measurements.table().fileName() + ", line";
    if (open.rows == 1)
        text += " " + std::to_string(open.firstLine);
    else
        text += "s " + std::to_string(open.firstLine) + " to " + std::to_string(open.lastLine);
    return text + " (" + ClusterDescription(cluster, DescriptionStyle::Names) + ")";
}

std::vector<double> PositionValues(const MeasurementTable& measurements, const OpenCluster& open,
                                   const BatchCluster& cluster)
{
    const std::size_t column = measurements.columns().isotopologue;
    std::vector<const MeasuredValue*> byPosition;
    for (const MeasuredValue& value : open.values) {
        if (byPosition.size() <= value.position)
            byPosition.resize(value.position + 1, nullptr);
        const MeasuredValue*& slot = byPosition[value.position];
        if (slot != nullptr)
            throw CalculationError(measurements.table().place(value.lineNumber, column) + ": M+"
                                   + std::to_string(value.position)
                                   + " is given a second time for this cluster (first on line "
                                   + std::to_string(slot->lineNumber) + ").");
        slot = &value;
    }
    std::vector<double> measured;
    for (std::size_t j = 0; j < byPosition.size(); ++j) {
        if (byPosition[j] == nullptr)
            throw CalculationError(ClusterRowsPlace(measurements, open, cluster) + ": M+" + std::to_string(j)
                                   + " is missing: give every isotopologue from M+0 to the last one measured (M+"
                                   + std::to_string(byPosition.size() - 1) + ").");
        measured.push_back(byPosition[j]->area);
    }
    return measured;
}

std::vector<std::pair<std::string, double>> NamedValues(const MeasurementTable& measurements,
                                                        const OpenCluster& open)
{
    std::vector<std::pair<std::string, double>> named;
    TsvRecord record;
    for (const MeasuredValue& value : open.values) {
        TsvCursor at{value.position, value.lineNumber};
        measurements.table().next(at, record);
        named.emplace_back(TrimBlanks(measurements.field(record, measurements.columns().isotopologue)), value.area);
    }
    return named;
}
