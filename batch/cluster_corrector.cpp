#include "cluster_corrector.h"

#include "calculation_error.h"
#include "calculation_stop.h"
#include "cluster_resolution.h"
#include "formula_parser.h"
#include "message_text.h"
#include "peak_values.h"
#include "species_atoms.h"

#include <algorithm>

void CheckDerivativeFormula(std::string_view formula)
{
    if (TrimBlanks(formula).empty())
        throw CalculationError("the formula is empty.");
    FormulaTerms terms;
    ParseFormulaTerms(formula, terms);
}

void AddPeakNotes(BatchCluster& cluster, const std::function<std::string()>& where)
{
    const ModelledPatterns& modelled = *cluster.modelled;
    cluster.notes = ModelNotes(modelled.model, modelled.patterns);
    for (const std::string& merged : modelled.patterns.mergedNotes)
        cluster.warnings.push_back(where() + ": " + merged);
    if (!cluster.correction)
        return;
    if (std::string shared = CorrectedSharedNote(modelled.patterns, *cluster.correction); !shared.empty()) {
        cluster.warnings.push_back(where() + ": " + shared);
        cluster.notes.push_back(std::move(shared));
    }
}

ClusterCorrector::ClusterCorrector(const IsotopeTable& table, const std::string& tableName,
                                   const MeasurementTable& measurements, const CorrectionTables& tables,
                                   const CorrectionModel& model)
    : table_(table),
      tableName_(tableName),
      measurements_(measurements),
      model_(model),
      metabolites_(tables.metabolites, tables.metabolitesName, "metabolite")
{
    if (tables.derivatives)
        derivatives_.emplace(*tables.derivatives, tables.derivativesName, "derivative");
}

std::string ClusterCorrector::FormulaPlaces::molecule() const
{
    return derivative == nullptr ? formula() : formula() + " with the derivative at " + derivatives->formulaPlace(*derivative);
}

// The cluster's formulas from the definitions, and where they stand; throws
// CalculationError naming the cluster's first row for a name that is unknown
// or defined twice, the definition for a derivative that fails, and the
// labelable field for a count with several tracers.
ClusterCorrector::FormulaPlaces ClusterCorrector::lookUp(BatchCluster& cluster, const OpenCluster& open) const
{
    const MeasurementColumns& columns = measurements_.columns();
    FormulaPlaces places{metabolites_,
                         metabolites_.find(cluster.metabolite, measurements_.table(), open.firstLine, columns.metabolite),
                         nullptr, nullptr, std::nullopt};
    cluster.molecule.formula = metabolites_.formula(places.metabolite);
    cluster.molecule.labelable = metabolites_.wholeNumber(places.metabolite, "labelable", 0, kMaxLabelableAtoms,
                                                          "a number of labelable atoms");
    // Read and dropped, a count meant for one tracer would change nothing and say nothing.
    if (cluster.molecule.labelable && model_.tracers.size() > 1)
        throw CalculationError(metabolites_.place(places.metabolite, "labelable")
                               + ": a number of labelable atoms is for one tracer; with several, every atom of "
                                 "each tracer element can carry its label, so leave the field empty.");
    places.charge = MetaboliteCharge(metabolites_, places.metabolite);
    if (!cluster.derivative.empty()) {
        if (!derivatives_)
            throw CalculationError(measurements_.table().place(open.firstLine, *columns.derivative)
                                   + ": the derivative " + InputExcerpt(cluster.derivative)
                                   + " is named, but no derivatives table was given.");
        places.derivatives = &*derivatives_;
        places.derivative = &derivatives_->find(cluster.derivative, measurements_.table(), open.firstLine,
                                                *columns.derivative);
        cluster.molecule.derivative = derivatives_->formula(*places.derivative);
        try {
            CheckDerivativeFormula(cluster.molecule.derivative);
        } catch (const CalculationError& e) {
            throw CalculationError(derivatives_->formulaPlace(*places.derivative) + ": " + e.what());
        }
    }
    if (TrimBlanks(cluster.molecule.formula).empty())
        throw CalculationError(places.formula() + ": the formula is empty.");
    return places;
}

// The species patterns of the cluster's molecule under its model, built on
// first need; what can fail cheaply (the formula's reading, too few
// positions) is checked before anything is built. nullptr, with the reason
// added to the cluster's problems, for too few positions.
std::shared_ptr<const ModelledPatterns> ClusterCorrector::patternsFor(BatchCluster& cluster, const OpenCluster& open,
                                                                      const FormulaPlaces& places,
                                                                      const ProgressReport& goingOn)
{
    // At high resolution the rows and the metabolite may give the cluster a
    // model of its own; at another the run's serves, not copied for each cluster.
    CorrectionModel own;
    try {
        if (model_.resolution)
            own = ClusterModel(model_, open.resolution, places.charge);
    } catch (const CalculationError& e) {
        throw CalculationError(ClusterRowsPlace(measurements_, open, cluster) + ": " + e.what());
    }
    const CorrectionModel& model = model_.resolution ? own : model_;
    const std::string variant = ModelVariant(model);
    std::optional<SpeciesPatternCache::Entry> entry = cached(cluster.molecule, variant);
    if (model.tracers.size() == 1) {
        int labelable = 0;
        if (entry && entry->patterns) {
            labelable = entry->patterns->patterns.tracers.front().labelable;
        } else {
            try {
                labelable = ElementAtoms(cluster.molecule.formula, model.tracers.front().element);
            } catch (const CalculationError& e) {
                throw CalculationError(places.formula() + ": " + e.what());
            }
            // Labelable atoms beyond the formula's are the patterns' to refuse.
            labelable = std::min(labelable, cluster.molecule.labelable.value_or(labelable));
        }
        if (std::string problem = PositionCountProblem(labelable, cluster.measured.size()); !problem.empty()) {
            cluster.problems.push_back(ClusterRowsPlace(measurements_, open, cluster) + ": " + problem);
            return nullptr;
        }
    }
    if ((!entry || !entry->patterns) && model.resolution && open.resolution.power) {
        // A resolving power of the rows too low to resolve the peaks is the
        // field's to answer for, not the formula's.
        try {
            ModelCorrectionLimit(table_, tableName_, cluster.molecule, model);
        } catch (const CalculationError& e) {
            throw CalculationError(measurements_.table().place(open.resolution.line, *measurements_.columns().resolution)
                                   + ": " + e.what());
        }
    }
    if (!entry) {
        entry = buildOnce(cluster.molecule, variant, [&] {
            SpeciesPatternCache::Entry built;
            try {
                built.patterns = std::make_shared<const ModelledPatterns>(
                    ModelledPatterns{model, BuildModelPatterns(table_, tableName_, cluster.molecule, model, goingOn)});
            } catch (const CalculationError& e) {
                built.problem = e.what();
            }
            return built;
        });
    }
    if (!entry->patterns)
        throw CalculationError(places.molecule() + ": " + entry->problem);
    return entry->patterns;
}

std::optional<SpeciesPatternCache::Entry> ClusterCorrector::cached(const LabeledMolecule& molecule,
                                                                  const std::string& variant)
{
    const std::lock_guard lock(mutex_);
    const SpeciesPatternCache::Entry* entry = patterns_.find(molecule, variant);
    return entry != nullptr ? std::optional(*entry) : std::nullopt;
}

// The entry built by build, or by whoever builds it already; it goes into the
// cache once built. What build throws (a stop) reaches everyone waiting for it.
SpeciesPatternCache::Entry ClusterCorrector::buildOnce(const LabeledMolecule& molecule, const std::string& variant,
                                                       const std::function<SpeciesPatternCache::Entry()>& build)
{
    std::string key = SpeciesPatternCache::key(molecule, variant);
    std::promise<SpeciesPatternCache::Entry> promise;
    {
        std::unique_lock lock(mutex_);
        if (const SpeciesPatternCache::Entry* entry = patterns_.find(molecule, variant))
            return *entry;
        if (const auto found = building_.find(key); found != building_.end()) {
            const std::shared_future<SpeciesPatternCache::Entry> waiting = found->second;
            lock.unlock();
            return waiting.get();
        }
        building_.emplace(key, promise.get_future().share());
    }
    try {
        SpeciesPatternCache::Entry built = build();
        {
            const std::lock_guard lock(mutex_);
            patterns_.insert(molecule, built, variant);
            building_.erase(key);
        }
        promise.set_value(built);
        return built;
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            building_.erase(key);
        }
        promise.set_exception(std::current_exception());
        throw;
    }
}

// The fit of a cluster whose patterns are known, several tracers' values put
// in the order of their peaks first.
void ClusterCorrector::fit(BatchCluster& cluster, const OpenCluster& open, const ProgressReport& goingOn) const
{
    // Named only in a message: most clusters never need it.
    const auto where = [&] { return ClusterRowsPlace(measurements_, open, cluster); };
    const SpeciesPatterns& patterns = cluster.modelled->patterns;
    try {
        if (!patterns.peaks.empty())
            cluster.measured = NamedPeakValues(patterns, NamedValues(measurements_, open));
        cluster.correction = CorrectCluster(patterns, cluster.measured, goingOn);
    } catch (const CalculationError& e) {
        cluster.notes = ModelNotes(cluster.modelled->model, patterns);
        throw CalculationError(where() + ": " + e.what());
    }
    AddPeakNotes(cluster, where);
    if (cluster.correction) {
        cluster.outcome = ClusterOutcome::Corrected;
    } else {
        cluster.outcome = ClusterOutcome::NoResult;
        cluster.problems.push_back(where() + ": every measured value is 0, so there is no result.");
    }
}

BatchCluster ClusterCorrector::correct(const ClusterKey& key, const OpenCluster& open, const ProgressReport& goingOn)
{
    ThrowIfStopped();
    BatchCluster cluster;
    cluster.sample = key.sample;
    cluster.metabolite = key.metabolite;
    cluster.derivative = key.derivative;
    cluster.problems = open.problems;
    if (cluster.metabolite.empty())
        cluster.problems.push_back(measurements_.table().place(open.firstLine, measurements_.columns().metabolite)
                                   + ": the metabolite is not named.");
    if (!cluster.problems.empty())
        return cluster;
    try {
        if (model_.tracers.size() == 1)
            cluster.measured = PositionValues(measurements_, open, cluster);
        const FormulaPlaces places = lookUp(cluster, open);
        cluster.modelled = patternsFor(cluster, open, places, goingOn);
        if (cluster.modelled)
            fit(cluster, open, goingOn);
    } catch (const CalculationError& e) {
        cluster.problems.push_back(e.what());
    }
    return cluster;
}
