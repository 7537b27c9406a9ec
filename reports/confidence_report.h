#pragma once

#include "correction.h"
#include "correction_uncertainty.h"
#include "simulation_report.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How sure a corrected cluster's values are, as the correction report shows it.

// The columns that follow the correction report's columns when a noise level
// is given, without a tab before them: isotopologue_fraction_sd, _low and
// _high, then the sd, low and high of each tracer's mean enrichment
// (mean_enrichment_sd ... for one tracer, mean_enrichment_C_sd ... for several),
// and for MS/MS (tandem) the product ion's (product_mean_enrichment_sd ...).
std::string ConfidenceTsvColumns(const std::vector<Tracer>& tracers, bool tandem = false);

// The fields of ConfidenceTsvColumns for the row of peak `position`, each
// after a tab, no line break: the fraction's sd, low and high of the fit
// species whose own peak it is (empty past them, for no position or no
// uncertainty), then each of tracerCount tracers' mean enrichment's and for
// MS/MS (tandem) the product ion's (empty without one); fractions of 1 that
// read back exactly.
std::string ConfidenceTsvFields(const CorrectionUncertainty* uncertainty, std::optional<std::size_t> position,
                                std::size_t tracerCount, bool tandem = false);

// The line that says where the figures come from: "confidence (standard
// deviation and 95 % interval) from R noisy replicates (noise, seed S)", and
// how many could not be corrected where any, then ":" and LF.
std::string ConfidenceHeading(const ReplicateSetup& setup, int uncorrected);

// The text report's lines, each ending with LF: ConfidenceHeading, then the
// peak's name (M+k, C2N1) and UncertaintyText per fit species, then each
// tracer's mean enrichment (EnrichmentName) and its UncertaintyText, or where
// the correction has one and some replicates have none, a line that says so.
std::string ConfidenceText(const SpeciesPatterns& patterns, const ClusterCorrection& correction,
                           const CorrectionUncertainty& uncertainty, const ReplicateSetup& setup);
