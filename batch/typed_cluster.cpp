/*
 * Corrects a single cluster given as typed values and returns it as a batch of one cluster with
 * its rows. Each value is parsed, the patterns are built, the values are put in the order of the
 * peaks by name or by position, and the fit follows. With no other clusters to go on with, input
 * that cannot be used throws CalculationError; only values that are all 0 end as a problem in the
 * cluster.
 */
#include "correction_batch.h"

#include "calculation_error.h"
#include "cluster_corrector.h"
#include "label_grid.h"
#include "measured_rows.h"
#include "measurement_table.h"
#include "message_text.h"
#include "number_text.h"
#include "peak_values.h"

#include <limits>

namespace {

constexpr char kDecimalMark = '.';

}  // namespace

// Names each value by its index: "5", "3" become 0 with "5" and 1 with "3". The texts are not
// parsed here.
std::vector<TypedValue> PositionalValues(const std::vector<std::string>& values)
{
    std::vector<TypedValue> typed;
    for (std::size_t j = 0; j < values.size(); ++j)
        typed.push_back({std::to_string(j), values[j]});
    return typed;
}

CorrectionBatch CorrectOneCluster(const IsotopeTable& table, const std::string& tableName,
                                  const LabeledMolecule& molecule, const std::vector<TypedValue>& values,
                                  const CorrectionModel& model, const ProgressReport& progress)
{
    if (const std::string problem = ValueCountProblem(values.size()); !problem.empty())
        throw CalculationError(problem);
    // MS/MS values come in the order of the positions (an empty isotopologue) or named.
    const bool inOrder = model.tandem && !values.empty() && values.front().isotopologue.empty();
    // With one tracer and no MS/MS the names are not used for matching: value j is taken as
    // position j. Two tracers need names even if the first one is empty.
    const bool named = (model.tracers.size() > 1 || model.tandem) && !inOrder;
    BatchCluster cluster;
    cluster.metabolite = molecule.formula;
    cluster.derivative = molecule.derivative;
    cluster.molecule = molecule;
    CorrectionBatch batch;
    batch.model = model;
    if (!molecule.derivative.empty()) {
        // Checked by itself before the patterns are built, so that the message can say the
        // derivative is at fault.
        try {
            CheckDerivativeFormula(molecule.derivative);
        } catch (const CalculationError& e) {
            throw CalculationError("the derivative " + InputExcerpt(molecule.derivative) + ": " + e.what());
        }
    }
    std::vector<std::pair<std::string, double>> byName;
    for (std::size_t j = 0; j < values.size(); ++j) {
        // NA and its kin are a value not measured, as in a file.
        const std::optional<double> value = IsMissingValue(values[j].value)
                                                ? std::optional(std::numeric_limits<double>::quiet_NaN())
                                                : TextToNumber(values[j].value, kDecimalMark);
        // A value not measured is NaN by now, which passes this test; only unreadable text fails.
        // The third value is reported as "Value 3 (M+2)" when it goes by position without MS/MS.
        if (!value)
            throw CalculationError("Value " + std::to_string(j + 1)
                                   + (inOrder ? std::string()
                                              : " (" + (named ? InputExcerpt(values[j].isotopologue) : "M+" + std::to_string(j))
                                                    + ")")
                                   + ": " + NumberProblem(values[j].value));
        byName.emplace_back(values[j].isotopologue, *value);
        // The 0 is the index of the only cluster, added at the end. A named row gets its position
        // later, once the patterns are there to look it up in.
        batch.rows.push_back({"", molecule.formula, molecule.derivative, values[j].isotopologue, values[j].value, 0,
                              named ? std::nullopt : std::optional<std::size_t>(j)});
    }
    cluster.modelled = std::make_shared<const ModelledPatterns>(
        ModelledPatterns{model, BuildModelPatterns(table, tableName, molecule, model, progress)});
    // Refers into the shared object, which cluster.modelled keeps alive.
    const SpeciesPatterns& patterns = cluster.modelled->patterns;
    if (named) {
        cluster.measured = NamedPeakValues(patterns, byName);
        // The rows stay in the order typed while measured follows the patterns, so each row needs
        // its own peak index.
        for (BatchRow& row : batch.rows)
            row.position = PeakIndex(patterns, row.isotopologue);
    } else {
        for (const auto& [isotopologue, value] : byName)
            cluster.measured.push_back(value);
        if (inOrder) {
            // The count must match before the loop below, which asks the patterns for a name at
            // each row's index.
            if (std::string problem = MeasuredCountProblem(patterns, cluster.measured.size()); !problem.empty())
                throw CalculationError(problem);
            for (std::size_t j = 0; j < batch.rows.size(); ++j)
                batch.rows[j].isotopologue = LabelCountsName(patterns, j);
        }
    }
    cluster.correction = CorrectCluster(patterns, cluster.measured, progress);
    // A peak measured as one is a warning, not a failure: its species are fitted as one.
    AddPeakNotes(cluster, [&] { return InputExcerpt(molecule.formula); });
    if (std::string note = UnmeasuredNote(patterns, cluster.measured); !note.empty())
        cluster.notes.push_back(std::move(note));
    cluster.outcome = cluster.correction ? ClusterOutcome::Corrected : ClusterOutcome::NoResult;
    // The patterns, rows and notes are still returned, so the caller must look at outcome or
    // correction before using a result.
    if (!cluster.correction)
        cluster.problems.push_back("Every measured value is 0, so there is no result.");
    batch.clusters.push_back(std::move(cluster));
    return batch;
}
