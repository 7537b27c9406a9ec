#pragma once

#include "correction_batch.h"

#include <string>
#include <string_view>

// A corrected cluster written into one string of bytes, every field of
// BatchCluster in it but its shared patterns (modelled), for clusters that wait in a batch until an earlier one
// is complete: one allocation and about half the memory of the cluster
// itself (a 7-row cluster packs into about 300 bytes).
std::string PackCluster(const BatchCluster& cluster);

// The cluster that PackCluster wrote. @pre packed comes from PackCluster
BatchCluster UnpackCluster(std::string_view packed);
