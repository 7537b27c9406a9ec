#include "correction_files.h"

#include "isotope_table.h"
#include "message_text.h"
#include "text_file.h"

#include <string>
#include <utility>

namespace {

// The text of one table; kind ("measurements") names it in messages.
std::string readTable(const std::string& kind, const std::filesystem::path& path)
{
    return ReadTextFile(path, kMaxMeasurementFileBytes, "The " + kind + " file " + PathForMessage(path));
}

// Collects the batch and ends the correction, between two clusters, once stop
// is requested.
class StoppableCollector : public CollectingSink {
public:
    struct Stopped {};

    StoppableCollector(CorrectionBatch& batch, std::stop_token stop) : CollectingSink(batch), stop_(std::move(stop)) {}

    void cluster(const BatchCluster& cluster) override
    {
        if (stop_.stop_requested())
            throw Stopped{};
        CollectingSink::cluster(cluster);
    }

private:
    std::stop_token stop_;
};

}  // namespace

std::optional<CorrectionBatch> CorrectFiles(const CorrectionFiles& files, const Tracer& tracer, std::stop_token stop)
{
    if (stop.stop_requested())
        return std::nullopt;
    const IsotopeTable table = LoadIsotopeTable(files.table);
    if (stop.stop_requested())
        return std::nullopt;
    const std::string measurements = readTable("measurements", files.measurements);
    if (stop.stop_requested())
        return std::nullopt;
    const std::string metabolites = readTable("metabolites", files.metabolites);
    std::optional<std::string> derivatives;
    if (files.derivatives) {
        if (stop.stop_requested())
            return std::nullopt;
        derivatives = readTable("derivatives", *files.derivatives);
    }
    CorrectionTables tables{measurements, files.measurements.string(), metabolites, files.metabolites.string(),
                            std::nullopt, files.derivatives ? files.derivatives->string() : std::string()};
    if (derivatives)
        tables.derivatives = *derivatives;
    CorrectionBatch batch;
    batch.tracer = tracer;
    StoppableCollector collector(batch, stop);
    try {
        CorrectBatch(table, files.table.string(), tracer, tables, collector);
    } catch (const StoppableCollector::Stopped&) {
        return std::nullopt;
    }
    return batch;
}
