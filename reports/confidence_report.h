#pragma once

#include "correction_uncertainty.h"
#include "simulation_report.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// How sure a corrected cluster's values are, as the correction report shows it.

// The columns that follow the correction report's columns when a noise level is given.
inline constexpr const char* kConfidenceTsvColumns =
    "isotopologue_fraction_sd\tisotopologue_fraction_low\tisotopologue_fraction_high\tmean_enrichment_sd\t"
    "mean_enrichment_low\tmean_enrichment_high";

// The first three of them, the fraction's, which two tracers' TSV has too.
inline constexpr const char* kFractionConfidenceTsvColumns =
    "isotopologue_fraction_sd\tisotopologue_fraction_low\tisotopologue_fraction_high";

// The six fields of kConfidenceTsvColumns for the row of M+position, each after a
// tab, no line break: the fraction's sd, low and high for species `position`
// (empty past n, for no position or no uncertainty), then the mean
// enrichment's (empty without one); fractions of 1 that read back exactly.
std::string ConfidenceTsvFields(const CorrectionUncertainty* uncertainty, std::optional<std::size_t> position);

// Appends the sd, low and high of uncertainty (empty fields without one), each after a tab.
void AppendConfidenceTsvFields(std::string& text, const Uncertainty* uncertainty);

// The line that says where the figures come from: "confidence (standard
// deviation and 95 % interval) from R noisy replicates (noise, seed S)", and
// how many could not be corrected where any, then ":" and LF.
std::string ConfidenceHeading(const ReplicateSetup& setup, int uncorrected);

// "name<TAB>" and UncertaintyText, with LF.
std::string ConfidenceLine(const std::string& name, const Uncertainty& uncertainty);

// The text report's lines, each ending with LF: a line saying where the
// figures come from (replicates, noise, seed), then "M+k<TAB>" and
// UncertaintyText per species, then the mean enrichment's.
std::string ConfidenceText(const CorrectionUncertainty& uncertainty, const ReplicateSetup& setup);
