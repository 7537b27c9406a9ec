#pragma once

#include "correction_batch.h"
#include "definitions_table.h"
#include "measured_rows.h"
#include "measurement_table.h"
#include "progress.h"
#include "species_pattern_cache.h"

#include <functional>
#include <future>
#include <mutex>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>

// Throws CalculationError with the parser's reason ("the formula is empty.")
// when a derivative's formula cannot be read.
void CheckDerivativeFormula(std::string_view formula);

// The notes and warnings of a cluster corrected (or found all 0) with
// modelled: ModelNotes, and for several tracers the peaks measured as one
// and, with a correction, CorrectedSharedNote, each warning after `where(): `
// (where is called only for a warning).
void AddPeakNotes(BatchCluster& cluster, const std::function<std::string()>& where);

// The metabolites table's columns of an MS/MS molecule's product ion and neutral loss.
inline constexpr std::string_view kFragmentColumn = "fragment";
inline constexpr std::string_view kNeutralLossColumn = "neutral_loss";

// The correction of a batch's clusters, once the values of each are read: the
// formulas looked up in the definitions (or the measurements' formula
// column), the species patterns of the cluster's model found in the cache or
// built, the values fitted. correct may be called from several threads at
// once; the patterns of one molecule and model are built once, the others
// that need them meanwhile waiting for them.
class ClusterCorrector {
public:
    // Throws CalculationError as Definitions does for the metabolites and
    // derivatives tables (tables.derivatives none: no derivatives table), and
    // for measurements without a formula column and no metabolites table.
    ClusterCorrector(const IsotopeTable& table, const std::string& tableName, const MeasurementTable& measurements,
                     const CorrectionTables& tables, const CorrectionModel& model);

    bool chargeColumn() const { return metabolites_ && metabolites_->hasColumn("charge"); }
    // Whether the metabolites give product ions and neutral losses (MS/MS).
    bool tandemColumns() const
    {
        return metabolites_
               && (metabolites_->hasColumn(kFragmentColumn) || metabolites_->hasColumn(kNeutralLossColumn));
    }

    // The cluster of key (its peak group numbered peakGroup) from its values,
    // as CorrectBatch describes it, its messages naming its rows;
    // ThrowIfStopped is called first. goingOn hears of the patterns' species
    // and the fit's steps.
    BatchCluster correct(const ClusterKey& key, std::uint32_t peakGroup, const OpenCluster& open,
                         const ProgressReport& goingOn);

private:
    // Where a cluster's formulas stand, in the definitions or the
    // measurements, written out only for a message.
    struct FormulaPlaces {
        const ClusterCorrector& corrector;
        const TsvRecord* metabolite = nullptr;  // none: the measurements' formula column gives it
        std::uint32_t line = 0;                 // of the measurements, for a formula of theirs
        const TsvRecord* derivative = nullptr;
        std::optional<int> charge;  // the metabolite's, where its table gives one

        std::string formula() const;
        std::string molecule() const;
    };

    FormulaPlaces lookUp(BatchCluster& cluster, const OpenCluster& open) const;
    std::shared_ptr<const ModelledPatterns> patternsFor(BatchCluster& cluster, const OpenCluster& open,
                                                        const FormulaPlaces& places, std::vector<std::string>& filled,
                                                        const ProgressReport& goingOn);
    void fit(BatchCluster& cluster, const OpenCluster& open, std::vector<std::string>& filled,
             const ProgressReport& goingOn) const;
    std::optional<SpeciesPatternCache::Entry> cached(const LabeledMolecule& molecule, const std::string& variant);
    SpeciesPatternCache::Entry buildOnce(const LabeledMolecule& molecule, const std::string& variant,
                                         const std::function<SpeciesPatternCache::Entry()>& build);

    const IsotopeTable& table_;
    const std::string& tableName_;
    const MeasurementTable& measurements_;
    const CorrectionModel& model_;
    std::optional<Definitions> metabolites_;
    std::optional<Definitions> derivatives_;
    std::mutex mutex_;  // guards patterns_ and building_
    SpeciesPatternCache patterns_;
    // The entries being built, by SpeciesPatternCache::key, for those who need them meanwhile.
    std::unordered_map<std::string, std::shared_future<SpeciesPatternCache::Entry>> building_;
};
