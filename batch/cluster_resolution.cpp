/*
 * Settles the resolving power and charge that one cluster is corrected with. AddResolutionField
 * gathers a single power from the cluster's rows and returns a problem as text, whereas
 * MetaboliteCharge and ClusterModel throw. ClusterModel lays the gathered power and the charge
 * over the batch's model.
 */
#include "cluster_resolution.h"

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"

#include <cmath>

namespace {

// Messages write powers with this mark, whatever mark the field was read with.
constexpr char kDecimalMark = '.';

}  // namespace

std::string AddResolutionField(std::string_view text, const std::string& place, std::size_t line,
                               ClusterResolution& rows, char decimalMark)
{
    text = TrimBlanks(text);
    if (text.empty())
        return {};
    const std::optional<double> power = TextToNumber(text, decimalMark);
    // Written as !(x > 0) so that NaN, for which every comparison is false, is refused too.
    if (!power || !(*power > 0) || !std::isfinite(*power))
        return place + ": " + QuotedExcerpt(text) + " is not a resolving power above 0."
               + DecimalSeparatorHint(text, decimalMark);
    // The first power given is kept with its line. Rows of 60000, blank and 60000 pass; a later
    // 70000 is refused, and rows stays as it was.
    if (!rows.power) {
        rows.power = *power;
        rows.line = line;
    } else if (*rows.power != *power) {
        return place + ": the resolving power " + NumberToText(*power, kDecimalMark) + " differs from the "
               + NumberToText(*rows.power, kDecimalMark) + " of line " + std::to_string(rows.line)
               + ": the rows of one cluster are measured at one resolution.";
    }
    return {};
}

std::optional<int> MetaboliteCharge(const Definitions& metabolites, const TsvRecord& metabolite)
{
    const std::optional<int> charge = metabolites.wholeNumber(metabolite, "charge", -kMaxCharge, kMaxCharge, "a charge");
    // An absent charge does not equal 0, so it passes through as nullopt.
    if (charge == 0)
        throw CalculationError(metabolites.place(metabolite, "charge") + ": a charge of 0 has no m/z.");
    return charge;
}

CorrectionModel ClusterModel(const CorrectionModel& model, const ClusterResolution& rows, std::optional<int> charge)
{
    if (!model.resolution)
        return model;
    // Changed in a copy, so that one cluster's values do not carry over to the next.
    CorrectionModel cluster = model;
    Resolution& resolution = *cluster.resolution;
    if (rows.power)
        resolution.resolvingPower = *rows.power;
    if (charge)
        resolution.charge = *charge;
    // Checked only after the rows' power is in: a model without one is fine as long as the rows
    // supply it.
    if (!(resolution.resolvingPower > 0))
        throw CalculationError("the rows give no resolving power for high resolution"
                               + ResolutionOrigin(resolution)
                               + ": give it in the resolution column or for every cluster as an option.");
    return cluster;
}

std::string LowResolutionColumnsNote(const CorrectionModel& model, bool resolutionColumn,
                                     const std::string& measurementsName, bool chargeColumn,
                                     const std::string& metabolitesName)
{
    // High resolution uses both columns, so there is nothing to report.
    if (model.resolution || (!resolutionColumn && !chargeColumn))
        return {};
    const std::string resolution = "the resolution column of " + measurementsName;
    const std::string charge = "the charge column of " + metabolitesName;
    const bool both = resolutionColumn && chargeColumn;
    // At least one column is present here, so without the resolution column it must be the charge
    // column.
    const std::string columns = both ? resolution + " and " + charge : resolutionColumn ? resolution : charge;
    if (model.ultraResolution)
        return "Ultra-high resolution: " + columns + (both ? " are" : " is")
               + " read and checked but left out; every composition is resolved whatever the resolving power.";
    return "Low resolution: " + columns + (both ? " are" : " is")
           + " read and checked but left out; a cluster gets a resolving power or charge of its own only when high "
             "resolution is asked for.";
}
