/*
 * Corrects a measurements table labeled by two tracers in two passes. The first goes through the
 * rows, groups them into clusters by their trimmed names and gathers each cluster's areas, line
 * range and resolution fields. The second takes the clusters in order, looks up formulas, builds
 * or reuses the patterns and fits the measured values. Clusters, line ranges and resolving powers
 * sit in parallel vectors under one index. A CalculationError raised for a cluster becomes a line
 * in its problems, and the batch goes on with the next.
 */
#include "two_tracer_batch.h"

#include "calculation_error.h"
#include "calculation_stop.h"
#include "cluster_resolution.h"
#include "definitions_table.h"
#include "message_text.h"
#include "number_text.h"
#include "tsv_table.h"

#include <map>
#include <tuple>
#include <variant>

namespace {

// Areas are read with this mark whatever the table's separator.
constexpr char kDecimalMark = '.';
// Molecules whose patterns a batch keeps for the clusters that follow; past
// this the kept ones are dropped, so a batch of ever new molecules stays bounded.
constexpr std::size_t kKeptPatterns = 64;

// "m.tsv, lines 2 to 8 (sample S1, metabolite ala)"
std::string describe(const std::string& fileName, std::size_t first, std::size_t last, const TwoTracerCluster& cluster)
{
    std::string text = fileName + (first == last ? ", line " + std::to_string(first)
                                                 : ", lines " + std::to_string(first) + " to " + std::to_string(last));
    text += " (sample " + InputExcerpt(cluster.sample) + ", metabolite " + InputExcerpt(cluster.metabolite);
    if (!cluster.derivative.empty())
        text += ", derivative " + InputExcerpt(cluster.derivative);
    return text + ")";
}

}  // namespace

TwoTracerBatch CorrectTwoTracerBatch(const IsotopeTable& table, const std::string& tableName,
                                     const std::array<TracerLabel, 2>& tracers, const CorrectionTables& tables,
                                     const CorrectionModel& model, const ProgressReport& progress)
{
    const TsvTable measurements(tables.measurements, tables.measurementsName);
    const std::size_t sampleColumn = measurements.column("sample");
    const std::size_t metaboliteColumn = measurements.column("metabolite");
    // The derivative and resolution columns may be absent; the optional index carries that to the
    // code below.
    const std::optional<std::size_t> derivativeColumn = measurements.findColumn("derivative");
    const std::size_t isotopologueColumn = measurements.column("isotopologue");
    const std::size_t areaColumn = measurements.column("area");
    const std::optional<std::size_t> resolutionColumn = measurements.findColumn("resolution");
    const Definitions metabolites(tables.metabolites, tables.metabolitesName, "metabolite");
    // A missing derivatives table is no error yet: it becomes one only for a cluster that names a
    // derivative.
    std::optional<Definitions> derivatives;
    if (tables.derivatives)
        derivatives.emplace(*tables.derivatives, tables.derivativesName, "derivative");
    const std::array<std::string, 2> elements{tracers[0].tracer.element, tracers[1].tracer.element};

    TwoTracerBatch batch;
    if (std::string note = LowResolutionColumnsNote(model, resolutionColumn.has_value(), tables.measurementsName,
                                                    metabolites.hasColumn("charge"), tables.metabolitesName);
        !note.empty())
        batch.notes.push_back(std::move(note));
    std::map<std::tuple<std::string, std::string, std::string>, std::size_t> byKey;
    std::vector<std::pair<std::size_t, std::size_t>> lines;  // first and last line per cluster
    std::vector<ClusterResolution> powers;                   // per cluster
    // Patterns (or why they failed) by formula, derivative and resolution: samples repeat their metabolites.
    std::map<std::string, std::variant<std::shared_ptr<const TwoTracerPatterns>, std::string>> kept;
    const std::vector<TsvRecord> records = measurements.records();
    for (const TsvRecord& record : records) {
        // A column the table lacks reads as an empty field, so without a derivative column every
        // cluster has an empty derivative.
        const auto text = [&](std::optional<std::size_t> column) {
            return column ? std::string(measurements.field(record, *column)) : std::string();
        };
        const std::string sample = text(sampleColumn);
        const std::string metabolite = text(metaboliteColumn);
        const std::string derivative = text(derivativeColumn);
        // Only the key is trimmed, so "ala " and "ala" fall into one cluster while each row keeps
        // its names as written.
        const auto key = std::make_tuple(std::string(TrimBlanks(sample)), std::string(TrimBlanks(metabolite)),
                                         std::string(TrimBlanks(derivative)));
        // The size is the index the new cluster is about to get. For a known key emplace changes
        // nothing and found leads to the earlier index.
        auto [found, added] = byKey.emplace(key, batch.clusters.size());
        if (added) {
            TwoTracerCluster cluster;
            std::tie(cluster.sample, cluster.metabolite, cluster.derivative) = key;
            batch.clusters.push_back(std::move(cluster));
            // lines and powers grow together with batch.clusters, so that c indexes all three.
            lines.emplace_back(record.lineNumber, record.lineNumber);
            powers.emplace_back();
        }
        const std::size_t c = found->second;
        // Each row moves the end of the range, so the range may also span rows of other clusters
        // lying in between.
        lines[c].second = record.lineNumber;
        TwoTracerCluster& cluster = batch.clusters[c];
        const std::string isotopologue = text(isotopologueColumn);
        const std::string area = text(areaColumn);
        // Stored before the area is parsed, so a row whose area is no number is still in the
        // batch.
        batch.rows.push_back({{sample, metabolite, derivative, isotopologue, area, c, std::nullopt}, c});
        const std::optional<double> value = TextToNumber(area, kDecimalMark);
        // Reading goes on after a bad area, so that a cluster lists all of them and not just the
        // first.
        if (!value)
            cluster.problems.push_back(measurements.place(record, areaColumn) + ": \"" + InputExcerpt(area)
                                       + "\" is not a number.");
        else
            cluster.measured.emplace_back(std::string(TrimBlanks(isotopologue)), *value);
        if (resolutionColumn) {
            std::string problem = AddResolutionField(text(resolutionColumn), measurements.place(record, *resolutionColumn),
                                                     record.lineNumber, powers[c]);
            if (!problem.empty())
                cluster.problems.push_back(std::move(problem));
        }
    }

    const auto reportDone = [&](std::size_t c) {
        if (progress)
            progress(c + 1, batch.clusters.size());
    };
    for (std::size_t c = 0; c < batch.clusters.size(); ++c) {
        ThrowIfStopped();
        // A large cluster's patterns and fit take long: progress hears of them
        // as the clusters done so far, so that a terminal's bar shows up meanwhile.
        const ProgressReport goingOn = [&](std::size_t, std::size_t) {
            if (progress)
                progress(c, batch.clusters.size());
        };
        TwoTracerCluster& cluster = batch.clusters[c];
        // A problem found while reading rules out a fit from the remaining values. The cluster
        // still counts as done, so progress reaches the total.
        if (!cluster.problems.empty()) {
            reportDone(c);
            continue;
        }
        const std::string where = describe(measurements.fileName(), lines[c].first, lines[c].second, cluster);
        // Only CalculationError stays with the cluster; any other exception leaves the function
        // and ends the batch.
        try {
            const TsvRecord& metabolite
                = metabolites.find(cluster.metabolite, measurements, lines[c].first, metaboliteColumn);
            cluster.molecule.formula = metabolites.formula(metabolite);
            // Read and dropped, a count meant for one tracer would change nothing and say nothing.
            if (metabolites.wholeNumber(metabolite, "labelable", 0, kMaxLabelableAtoms, "a number of labelable atoms"))
                throw CalculationError(metabolites.place(metabolite, "labelable")
                                       + ": a number of labelable atoms is for one tracer; with two, every atom of "
                                         "each tracer element can carry its label, so leave the field empty.");
            cluster.resolution = ClusterModel(model, powers[c], MetaboliteCharge(metabolites, metabolite)).resolution;
            if (!cluster.derivative.empty()) {
                // derivativeColumn has a value here: the derivative could not be non-empty without
                // that column.
                if (!derivatives)
                    throw CalculationError(measurements.place(lines[c].first, *derivativeColumn) + ": the derivative "
                                           + InputExcerpt(cluster.derivative)
                                           + " is named, but no derivatives table was given.");
                cluster.molecule.derivative = derivatives->formula(
                    derivatives->find(cluster.derivative, measurements, lines[c].first, *derivativeColumn));
            }
            // The zero characters keep the parts apart: formula C3H7 without a derivative and
            // formula C3 with derivative H7 would otherwise share a key. Metabolites of different
            // names but equal formulas do share patterns.
            const std::string key = cluster.molecule.formula + '\0' + cluster.molecule.derivative + '\0'
                                    + (cluster.resolution ? ResolutionText(*cluster.resolution) : std::string());
            auto found = kept.find(key);
            if (found == kept.end()) {
                // Dropping the map's entries does not harm earlier clusters, as each holds its
                // patterns by shared_ptr. The 65th distinct key empties the map and starts it
                // again with one entry.
                if (kept.size() >= kKeptPatterns)
                    kept.clear();
                // A failure is kept as text like a success, so the molecule's next clusters fail
                // at once without building again.
                try {
                    found = kept.emplace(key, std::make_shared<const TwoTracerPatterns>(BuildTwoTracerPatterns(
                                                  table, tableName, cluster.molecule, tracers, cluster.resolution,
                                                  goingOn)))
                                .first;
                } catch (const CalculationError& e) {
                    found = kept.emplace(key, std::string(e.what())).first;
                }
            }
            // Thrown again for the outer catch, which puts this cluster's own lines and names
            // before the shared message.
            if (const std::string* problem = std::get_if<std::string>(&found->second))
                throw CalculationError(*problem);
            // Set before the fit, so a cluster whose fit throws still has its patterns.
            cluster.patterns = std::get<std::shared_ptr<const TwoTracerPatterns>>(found->second);
            cluster.correction = CorrectTwoTracerCluster(*cluster.patterns, elements, cluster.measured, goingOn);
            for (const std::string& note : TwoTracerPeakNotes(*cluster.patterns, cluster.correction))
                cluster.warnings.push_back(where + ": " + note);
            // No correction without an exception is a case of its own: it is reported as a
            // problem, and the patterns and warnings stay.
            if (!cluster.correction)
                cluster.problems.push_back(where + ": every measured value is 0, so there is no result.");
        } catch (const CalculationError& e) {
            cluster.problems.push_back(where + ": " + e.what());
        }
        reportDone(c);
    }
    return batch;
}
