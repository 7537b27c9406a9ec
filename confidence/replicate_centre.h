#pragma once

#include "nnls.h"

#include <optional>
#include <vector>

// The cluster that a corrected cluster's replicates are drawn from. Where
// species are absent, the non-negative fit of a noisy measurement gives some
// of them a little of the amount (the noise is cut at 0 on one side only),
// which takes it from the species present: their fractions come out low.
// Replicates drawn around that fit would see those species as present, and
// their own fits would move less onto them than the measurement's did, so
// the replicates would show less of that bias than the value carries (with
// dozens of absent species, as in a long chain, far less). Drawn around the
// fit with every species that the noise cannot tell from 0 set to 0, they
// carry the bias as the measurement did. Noise leaves the fit of an absent
// species as likely below 0, where the fit holds it at 0, as above, where it
// gives it a little: of the species with an amount, about as many are absent
// as are held at 0, and no more are taken for absent, so that a cluster of
// many species present, each about as small as the noise, keeps them.

// A species whose share of the cluster lies below this many of its standard
// deviations cannot be told from 0.
inline constexpr double kIndistinctSpeciesSds = 2;

// Only a species whose amount the noise leaves uncertain by less than this
// share of the cluster's sum is set to 0: where the noise is so large that a
// species of a sizeable share cannot be told from 0, it could as well be a
// main one, and leaving it out would draw the replicates from another cluster.
inline constexpr double kIndistinctSpeciesLargestSd = 0.1;

// fractions (a correction's, one per column) with the species that cannot
// be told from 0 set to 0 and the rest scaled to a sum of 1; nullopt where
// none is set to 0, or where every one would be. A species cannot be told
// from 0 where its share of the fitted cluster's sum lies below
// kIndistinctSpeciesSds standard deviations and the deviation itself below
// kIndistinctSpeciesLargestSd of that sum; of those, at most as many as the
// fit holds at 0 are set to 0, the least distinct (share / deviation) first.
// The standard deviations are those of the least-squares fit on the species
// with an amount (the active ones of the non-negative fit) when the fitted
// cluster, as shares of a sum of 1, carries independent noise of these
// variances (one per position). columns: the fit's, one per species, over the
// cluster's positions, in any scale each (a column may stop short: the rows
// after it are 0). Calls ThrowIfStopped as CoefficientDeviations does.
// @pre the columns with a fraction above 0 are linearly independent (as those
// of a non-negative fit's result are) and no longer than variances.
std::optional<std::vector<double>> ReplicateCentreFractions(const MatrixColumns& columns,
                                                            const std::vector<double>& fractions,
                                                            const std::vector<double>& variances);
