#pragma once

#include "correction_batch.h"

#include <string>

// How a cluster is named wherever it is named.
enum class DescriptionStyle {
    // For messages: "sample S1, metabolite Glc, derivative TBDMS", each name
    // as a message quotes input (InputExcerpt); empty names left out.
    Names,
    // For a report's heading: "sample S1, metabolite Glc (C6H12O6), derivative
    // TBDMS (C12H30Si2)", names and formulas whole with control bytes escaped;
    // a cluster typed on the command line, whose names are its formulas, as
    // "C6H12O6" or "C3H7NO2, C8H19Si2".
    Heading,
};

std::string ClusterDescription(const BatchCluster& cluster, DescriptionStyle style);
