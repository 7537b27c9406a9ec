// Any measurements text through the correction batch, with fixed metabolites
// and derivatives: either a CalculationError for the table as a whole (not
// UTF-8 text, no header, a missing column) before anything is handed on, or
// every cluster handed on once and before its rows, every row with a cluster
// already handed on; never a crash.
#include "calculation_error.h"
#include "correction_batch.h"
#include "isotope_table.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view kTable = "C,12,0.99,13,0.01\nH,1,1\nO,16,1\nSi,28,1\nX,12,0.1,13,0.9\n";
constexpr std::string_view kMetabolites = "name\tformula\nmethane\tCH4\nwater\tH2O\nbad\tch4\nbig\tC600\n";
constexpr std::string_view kDerivatives = "name\tformula\nTMS\tSiH3\nTMS\tSiH3\n";  // defined twice

class CheckingSink : public CorrectionSink {
public:
    void cluster(const BatchCluster& cluster) override
    {
        if ((cluster.outcome == ClusterOutcome::Corrected) != cluster.correction.has_value())
            __builtin_trap();
        ++clusters;
    }
    void row(const BatchRow& row, const ClusterCorrection*) override
    {
        if (row.cluster >= clusters)
            __builtin_trap();  // its cluster not handed on yet
        ++rows;
    }

    std::size_t clusters = 0;
    std::size_t rows = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IsotopeTable table = ParseIsotopeTable(kTable, "t.txt");
    const std::string_view measurements(reinterpret_cast<const char*>(data), size);
    CheckingSink sink;
    try {
        const std::size_t clusters = CorrectBatch(
            table, "t.txt", {measurements, "m.tsv", kMetabolites, "met.tsv", kDerivatives, "der.tsv"}, sink);
        if (clusters != sink.clusters || (clusters == 0) != (sink.rows == 0))
            __builtin_trap();
    } catch (const CalculationError&) {
        if (sink.clusters != 0)
            __builtin_trap();  // a table refused after results were handed on
    }
    return 0;
}
