#pragma once

#include "correction_model.h"
#include "definitions_table.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What a batch's tables say of one cluster's resolution: the resolving power
// of its rows (the measurements' resolution column) and the charge of its
// metabolite (the metabolites' charge column).

struct ClusterResolution {
    std::optional<double> power;  // the resolving power its rows give
    std::size_t line = 0;         // where it was first given
};

// Adds a row's resolution field (text, at place, on line, numbers written
// with decimalMark) to rows; an empty field adds nothing. Returns why the
// field cannot be taken (not a number, not above 0, another power than an
// earlier row's), "" when it can.
std::string AddResolutionField(std::string_view text, const std::string& place, std::size_t line,
                               ClusterResolution& rows, char decimalMark = '.');

// The metabolite's charge, nullopt without a charge column or with an empty
// field; throws CalculationError naming the field for anything but a whole
// number in -kMaxCharge .. kMaxCharge other than 0.
std::optional<int> MetaboliteCharge(const Definitions& metabolites, const TsvRecord& metabolite);

// model with the rows' resolving power and the charge put in when model asks
// for high resolution; model itself at low resolution, where both have been
// read and checked and are left out. Throws CalculationError when high
// resolution is asked for (by --resolution-at and the like) with no resolving
// power.
CorrectionModel ClusterModel(const CorrectionModel& model, const ClusterResolution& rows, std::optional<int> charge);

// The report's one line on a batch at low or ultra-high resolution (model
// asks for no resolving power) whose measurements (named measurementsName) have a resolution column or
// whose metabolites (metabolitesName) have a charge column: both are read and
// checked, and left out. "" at high resolution or with neither column.
std::string LowResolutionColumnsNote(const CorrectionModel& model, bool resolutionColumn,
                                     const std::string& measurementsName, bool chargeColumn,
                                     const std::string& metabolitesName);
