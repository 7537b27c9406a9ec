/*
 * Collects the measured values of a cluster one at a time and, once the cluster is complete,
 * arranges them for the correction. ReadMeasuredValue appends each value to an OpenCluster and
 * records an unreadable field as one of its problems instead of throwing, so reading goes on.
 * PositionValues then orders one tracer's values by position, while NamedValues goes back to the
 * table for the peak names, since the cluster keeps just a 32-bit offset or column per value. The
 * remaining functions word places and notes for messages.
 */
#include "measured_rows.h"

#include "calculation_error.h"
#include "cluster_description.h"
#include "isotopologue_names.h"
#include "label_grid.h"
#include "message_text.h"
#include "number_text.h"
#include "pattern.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A NaN still occupies its position, so PositionValues takes the isotopologue as given rather than
// left out, and it stays distinct from a measured 0.
constexpr double kNotMeasured = std::numeric_limits<double>::quiet_NaN();

void readResolution(const MeasurementTable& measurements, const TsvRecord& record, OpenCluster& open)
{
    const std::optional<std::size_t> column = measurements.columns().resolution;
    if (!column)
        return;
    const std::string place = measurements.table().place(record, *column);
    const std::string problem = AddResolutionField(measurements.field(record, column), place, record.lineNumber,
                                                   open.resolution, measurements.decimalMark());
    if (!problem.empty())  // "place: cause"
        AddProblem(open.problems, open.problemOrigins, place, problem.substr(place.size() + 2),
                   static_cast<std::uint32_t>(record.lineNumber));
}

void readFormula(const MeasurementTable& measurements, const TsvRecord& record, OpenCluster& open)
{
    const std::optional<std::size_t> column = measurements.columns().formula;
    if (!column)
        return;
    const std::string_view formula = TrimBlanks(measurements.field(record, column));
    // ReadMeasuredValue has already counted this value, so 1 means the cluster's first. Later ones
    // must match it exactly once blanks are trimmed; an empty field after a filled one also
    // differs.
    if (open.rows == 1) {
        open.formula = formula;
    } else if (formula != open.formula && open.problems.empty()) {
        // Reported just while the cluster has no problem yet, so a formula that differs on many
        // rows is listed once.
        AddProblem(open.problems, open.problemOrigins, measurements.table().place(record, *column),
                   "the formula " + QuotedExcerpt(formula) + " differs from the " + QuotedExcerpt(open.formula)
                       + " of line " + std::to_string(open.firstLine) + " of the same cluster.",
                   static_cast<std::uint32_t>(record.lineNumber));
    }
}

}  // namespace

std::string NumberProblem(std::string_view text, char decimalMark)
{
    // Text with a fault other than not being a number, such as a value out of range, gets that
    // fault's own reason; the decimal mark hint below is for text that is no number at all.
    if (NumberFault(text, decimalMark) != NumberTextFault::NotANumber)
        return NotANumberReason(text, decimalMark);
    const std::string hint = DecimalSeparatorHint(text, decimalMark);
    return QuotedExcerpt(text) + " is not a number."
           + (hint.empty() ? std::string(" Numbers use '") + decimalMark + "' as the decimal mark." : hint);
}

void ReadMeasuredValue(const MeasurementTable& measurements, const TsvRecord& record, std::size_t v,
                       const std::vector<Tracer>& tracers, bool tandem, OpenCluster& open)
{
    // Line numbers fit: the measurements are below 4 GB.
    const auto line = static_cast<std::uint32_t>(record.lineNumber);
    if (open.rows++ == 0) {
        open.firstLine = line;
        open.firstValue = static_cast<std::uint32_t>(v);
    }
    open.lastLine = line;
    const bool wide = measurements.layout() == MeasurementLayout::Wide;
    const std::string_view isotopologue = measurements.isotopologue(record, v);
    const std::string_view area = measurements.area(record, v);
    // Offsets fit as line numbers do.
    std::size_t position = wide ? v : record.offset;
    // Stays true for MS/MS, and for several tracers unless the label names a foreign element:
    // there position says where to find the name, and whether the name fits a peak is not checked
    // here.
    bool positioned = true;
    if (tandem) {
        // Named x.y or M+x.y: read once the cluster's patterns are known.
    } else if (tracers.size() > 1) {
        if (std::string problem = LabelTracersProblem(isotopologue, tracers); !problem.empty()) {
            AddProblem(open.problems, open.problemOrigins, measurements.isotopologuePlace(line, v), problem, line);
            positioned = false;
        }
    } else {
        const std::optional<std::size_t> read =
            wide ? measurements.columnPosition(v) : TracerPosition(isotopologue, tracers.front());
        positioned = read.has_value();
        position = read.value_or(0);
        if (!positioned)
            AddProblem(open.problems, open.problemOrigins, measurements.isotopologuePlace(line, v),
                       PositionProblem(isotopologue, tracers.front()), line);
    }
    // Missing texts are tested first, so NA or an empty field becomes NaN and is not reported as
    // an unreadable number.
    const std::optional<double> value =
        IsMissingValue(area) ? std::optional(kNotMeasured) : TextToNumber(area, measurements.decimalMark());
    if (!value)
        AddProblem(open.problems, open.problemOrigins, measurements.areaPlace(line, v),
                   NumberProblem(area, measurements.decimalMark()), line);
    if (positioned && value)
        open.values.push_back({line, static_cast<std::uint32_t>(position), *value});
    readResolution(measurements, record, open);
    readFormula(measurements, record, open);
}

std::string ClusterRowsPlace(const MeasurementTable& measurements, const OpenCluster& open,
                             const BatchCluster& cluster)
{
    std::string text = measurements.table().fileName() + ", line";
    if (open.firstLine == open.lastLine)
        text += " " + std::to_string(open.firstLine);
    else
        text += "s " + std::to_string(open.firstLine) + " to " + std::to_string(open.lastLine);
    // In the labels layout the clusters of several samples share the same lines and differ in
    // their column, so lines alone would not identify one. Columns are counted from 1 in messages.
    if (measurements.layout() == MeasurementLayout::Labels) {
        const std::size_t column = measurements.columns().values[open.firstValue];
        text += ", column " + std::to_string(column + 1);
    }
    return text + " (" + ClusterDescription(cluster, DescriptionStyle::Names) + ")";
}

std::vector<double> PositionValues(const MeasurementTable& measurements, const OpenCluster& open,
                                   const BatchCluster& cluster, std::vector<std::string>& filled)
{
    // Pointers into open.values, which stays unchanged here; null marks a position that no value
    // was given for. Positions 0 and 2 alone make three slots with slot 1 null. No values at all
    // give an empty result.
    std::vector<const MeasuredValue*> byPosition;
    for (const MeasuredValue& value : open.values) {
        if (byPosition.size() <= value.position)
            byPosition.resize(value.position + 1, nullptr);
        const MeasuredValue*& slot = byPosition[value.position];
        if (slot != nullptr)
            throw CalculationError(measurements.isotopologuePlace(value.lineNumber, open.firstValue),
                                   "M+" + std::to_string(value.position)
                                       + " is given a second time for this cluster (first on line "
                                       + std::to_string(slot->lineNumber) + ").");
        slot = &value;
    }
    const bool fills = measurements.layout() == MeasurementLayout::Labels;
    std::vector<double> measured;
    for (std::size_t j = 0; j < byPosition.size(); ++j) {
        // With M+0 and M+2 in the labels layout, M+1 becomes 0 and is added to filled; the other
        // layouts throw. Positions beyond the highest one given are not noticed, as byPosition
        // ends there.
        if (byPosition[j] == nullptr && fills) {
            filled.push_back(std::string(kPositionPrefix) + std::to_string(j));
            measured.push_back(0);
            continue;
        }
        if (byPosition[j] == nullptr)
            throw CalculationError(ClusterRowsPlace(measurements, open, cluster),
                                   "M+" + std::to_string(j)
                                       + " is missing: give every isotopologue from M+0 to the last one measured (M+"
                                       + std::to_string(byPosition.size() - 1)
                                       + "), a value that was not measured as NA or an empty field.");
        measured.push_back(byPosition[j]->area);
    }
    return measured;
}

std::vector<std::pair<std::string, double>> NamedValues(const MeasurementTable& measurements,
                                                        const OpenCluster& open, const std::vector<Tracer>& tracers)
{
    std::vector<std::pair<std::string, double>> named;
    TsvRecord record;
    const bool wide = measurements.layout() == MeasurementLayout::Wide;
    for (const MeasuredValue& value : open.values) {
        if (!wide) {  // the row again, up to its isotopologue's field
            // Restarts reading at the row's stored offset; the field limit stops it right after
            // the isotopologue, as the area is already in value. Both layouts that come here have
            // set the isotopologue column.
            TsvCursor at{value.position, value.lineNumber};
            measurements.table().next(at, record, *measurements.columns().isotopologue + 1);
        }
        // For the wide layout the name comes from the header, so the record may stay empty; in the
        // others firstValue has no effect on it.
        const std::string_view name =
            measurements.isotopologue(record, wide ? value.position : open.firstValue);
        named.emplace_back(PeakNameOf(name, tracers), value.area);
    }
    return named;
}

std::string FilledNote(const MeasurementTable& measurements, const std::vector<std::string>& filled)
{
    if (filled.empty())
        return {};
    return SpokenList(filled) + (filled.size() == 1 ? " is" : " are") + " not in " + measurements.table().fileName()
           + ": measured as 0, as El-MAVEN and AccuCor take an isotopologue the export leaves out.";
}

std::string UnmeasuredNote(const SpeciesPatterns& patterns, const std::vector<double>& measured)
{
    std::vector<std::string> names;
    // measured has to follow the order of the patterns' peaks, as index j picks both the value and
    // the name.
    for (std::size_t j = 0; j < measured.size(); ++j)
        if (IsUnmeasured(measured[j]))
            names.push_back(PeakName(patterns, j));
    if (names.empty())
        return {};
    return SpokenList(names) + (names.size() == 1 ? " was" : " were")
           + " not measured (NA or an empty field): left out of the fit.";
}
