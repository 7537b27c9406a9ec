/*
 * Turns the values read for one cluster into a corrected cluster or into problems that name the
 * place at fault. correct drives the steps in a fixed order: position values, formulas (lookUp),
 * species patterns (patternsFor), then the fit, each relying on what the one before put into the
 * cluster. Helpers throw CalculationError, rethrown with a place where the thrower knew none, and
 * correct records it in the cluster. Threads share only the pattern cache and the list of entries
 * being built, both under mutex_, which is not held while patterns are built or fitted.
 */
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
    // The terms are thrown away: the parse is done only for the error it raises on a formula that
    // cannot be read.
    FormulaTerms terms;
    ParseFormulaTerms(formula, terms);
}

void AddPeakNotes(BatchCluster& cluster, const std::function<std::string()>& where)
{
    const ModelledPatterns& modelled = *cluster.modelled;
    // This assignment replaces whatever notes the cluster had, so notes from elsewhere have to be
    // added after this call, as fit does. The warnings are appended instead.
    cluster.notes = ModelNotes(modelled.model, modelled.patterns);
    for (const std::string& merged : modelled.patterns.mergedNotes)
        cluster.warnings.push_back(where() + ": " + merged);
    if (!cluster.correction)
        return;
    if (std::string shared = CorrectedSharedNote(modelled.patterns, *cluster.correction); !shared.empty()) {
        // The warning copies the text before the next line moves it into the notes; the other way
        // round the warning would lose it.
        cluster.warnings.push_back(where() + ": " + shared);
        cluster.notes.push_back(std::move(shared));
    }
}

// The table, its name, the measurements and the model are kept as references, so they must outlive
// the corrector.
ClusterCorrector::ClusterCorrector(const IsotopeTable& table, const std::string& tableName,
                                   const MeasurementTable& measurements, const CorrectionTables& tables,
                                   const CorrectionModel& model)
    : table_(table), tableName_(tableName), measurements_(measurements), model_(model)
{
    // One source of formulas has to exist, and its absence is reported here once instead of for
    // each cluster. With both present, the formula column serves the metabolites that the table
    // does not name.
    if (tables.metabolites)
        metabolites_.emplace(*tables.metabolites, tables.metabolitesName, "metabolite");
    else if (!measurements.columns().formula)
        throw CalculationError("The measurements " + measurements.table().fileName()
                               + " have no formula column, and no metabolites table was given: name the formula of "
                                 "each metabolite in a metabolites table (the columns name and formula).");
    if (tables.derivatives)
        derivatives_.emplace(*tables.derivatives, tables.derivativesName, "derivative");
}

std::string ClusterCorrector::FormulaPlaces::formula() const
{
    // The optional formula column is read without a test: lookUp leaves metabolite null only for a
    // cluster whose rows gave a formula text, and throws otherwise.
    return metabolite != nullptr ? corrector.metabolites_->formulaPlace(*metabolite)
                                 : corrector.measurements_.table().place(line, *corrector.measurements_.columns().formula);
}

std::string ClusterCorrector::FormulaPlaces::molecule() const
{
    return derivative == nullptr ? formula()
                                 : formula() + " with the derivative at " + corrector.derivatives_->formulaPlace(*derivative);
}

// The cluster's formulas from the definitions (or the measurements' formula
// column), and where they stand; throws CalculationError naming the cluster's
// first row for a name that is unknown or defined twice, the definition for a
// derivative that fails, and the labelable field for a count with several
// tracers.
ClusterCorrector::FormulaPlaces ClusterCorrector::lookUp(BatchCluster& cluster, const OpenCluster& open) const
{
    const MeasurementColumns& columns = measurements_.columns();
    FormulaPlaces places{*this, nullptr, 0, nullptr, std::nullopt};
    const std::string metabolitePlace = measurements_.table().place(open.firstLine, columns.metabolite);
    if (metabolites_)
        places.metabolite = metabolites_->lookUp(cluster.metabolite, measurements_.table(), open.firstLine,
                                                 columns.metabolite);
    // The metabolites table comes first: where it names the metabolite, a formula in the
    // measurements is not looked at. A formula from the measurements brings no labelable count,
    // fragment, neutral loss or charge with it.
    if (places.metabolite != nullptr) {
        const TsvRecord& metabolite = *places.metabolite;
        cluster.molecule.formula = metabolites_->formula(metabolite);
        cluster.molecule.labelable = metabolites_->wholeNumber(metabolite, "labelable", 0, kMaxLabelableAtoms,
                                                               "a number of labelable atoms");
        // Read and dropped, a count meant for one tracer would change nothing and say nothing.
        if (cluster.molecule.labelable && model_.tracers.size() > 1)
            throw CalculationError(metabolites_->place(metabolite, "labelable"),
                                   "a number of labelable atoms is for one tracer; with several, every atom of "
                                   "each tracer element can carry its label, so leave the field empty.");
        cluster.molecule.fragment = metabolites_->text(metabolite, kFragmentColumn);
        cluster.molecule.neutralLoss = metabolites_->text(metabolite, kNeutralLossColumn);
        places.charge = MetaboliteCharge(*metabolites_, metabolite);
    } else if (!open.formula.empty()) {
        cluster.molecule.formula = open.formula;
        places.line = open.firstLine;
    } else if (metabolites_) {
        throw CalculationError(metabolitePlace, "the metabolite " + InputExcerpt(cluster.metabolite) + " is not in "
                                                    + metabolites_->fileName()
                                                    + (columns.formula ? ", and its formula field is empty." : "."));
    } else {
        throw CalculationError(metabolitePlace, "the metabolite " + InputExcerpt(cluster.metabolite)
                                                    + " has an empty formula field, and no metabolites table "
                                                      "names it.");
    }
    if (!cluster.derivative.empty()) {
        if (!derivatives_)
            throw CalculationError(measurements_.table().place(open.firstLine, *columns.derivative),
                                   "the derivative " + InputExcerpt(cluster.derivative)
                                       + " is named, but no derivatives table was given.");
        // find returns a reference, so unlike the metabolite's lookup there is no null result to
        // handle here.
        places.derivative = &derivatives_->find(cluster.derivative, measurements_.table(), open.firstLine,
                                                *columns.derivative);
        cluster.molecule.derivative = derivatives_->formula(*places.derivative);
        // The check knows only the text of the formula, so its reason is thrown again with the
        // place of the definition added.
        try {
            CheckDerivativeFormula(cluster.molecule.derivative);
        } catch (const CalculationError& e) {
            throw CalculationError(derivatives_->formulaPlace(*places.derivative), e.what());
        }
    }
    // Covers both sources. A formula field of blanks alone is not empty() and so passes the choice
    // above; it is caught here, where places can tell which table it stands in.
    if (TrimBlanks(cluster.molecule.formula).empty())
        throw CalculationError(places.formula(), "the formula is empty.");
    return places;
}

// The species patterns of the cluster's molecule under its model, built on
// first need; what can fail cheaply (the formula's reading, too few
// positions) is checked before anything is built. nullptr, with the reason
// added to the cluster's problems, for too few positions. One tracer's
// positions up to its labelable atoms that El-MAVEN's or AccuCor's layout
// leaves out are measured as 0 and added to filled.
std::shared_ptr<const ModelledPatterns> ClusterCorrector::patternsFor(BatchCluster& cluster, const OpenCluster& open,
                                                                      const FormulaPlaces& places,
                                                                      std::vector<std::string>& filled,
                                                                      const ProgressReport& goingOn)
{
    // At high resolution the rows and the metabolite may give the cluster a
    // model of its own; at another the run's serves, not copied for each cluster.
    CorrectionModel own;
    try {
        if (model_.resolution)
            own = ClusterModel(model_, open.resolution, places.charge);
    } catch (const CalculationError& e) {
        throw CalculationError(ClusterRowsPlace(measurements_, open, cluster), e.what());
    }
    // Refers to own or to the run's model without copying either; own is declared at function
    // level so that it lives as long as this reference.
    const CorrectionModel& model = model_.resolution ? own : model_;
    const std::string variant = ModelVariant(model);
    // Three cases follow from this: no entry means the patterns are still to be built, an entry
    // with patterns is ready, and an entry without them holds the reason why an earlier build
    // failed.
    std::optional<SpeciesPatternCache::Entry> entry = cached(cluster.molecule, variant);
    // With one tracer and no tandem model the values go by position, so their number can be
    // checked against the labelable atoms before the costly build. A ready entry already knows
    // that number, which saves reading the formula again.
    if (model.tracers.size() == 1 && !model.tandem) {
        int labelable = 0;
        if (entry && entry->patterns) {
            labelable = entry->patterns->patterns.tracers.front().labelable;
        } else {
            try {
                labelable = ElementAtoms(cluster.molecule.formula, model.tracers.front().element);
            } catch (const CalculationError& e) {
                throw CalculationError(places.formula(), e.what());
            }
            // Labelable atoms beyond the formula's are the patterns' to refuse.
            labelable = std::min(labelable, cluster.molecule.labelable.value_or(labelable));
        }
        // For 3 labelable atoms and 2 measured values, positions 2 and 3 are added as 0, which
        // makes 4 values for positions 0 to 3. Clamping at 0 keeps a negative count from becoming
        // a huge unsigned bound.
        if (measurements_.layout() == MeasurementLayout::Labels)
            for (auto j = cluster.measured.size(); j <= static_cast<std::size_t>(std::max(labelable, 0)); ++j) {
                filled.push_back(std::string(kPositionPrefix) + std::to_string(j));
                cluster.measured.push_back(0);
            }
        if (std::string problem = PositionCountProblem(labelable, cluster.measured.size()); !problem.empty()) {
            AddProblem(cluster.problems, cluster.problemOrigins, ClusterRowsPlace(measurements_, open, cluster),
                       problem);
            // The problem is already recorded, so nothing is thrown; correct sees the null pointer
            // and leaves out the fit.
            return nullptr;
        }
    }
    if ((!entry || !entry->patterns) && model.resolution && open.resolution.power) {
        // A resolving power of the rows too low to resolve the peaks is the
        // field's to answer for, not the formula's.
        try {
            // Called only for what it throws. It also runs when the cache holds a failure, so that
            // this cluster's own resolution field is named before the cached reason would be put
            // down to the formula.
            ModelCorrectionLimit(table_, tableName_, cluster.molecule, model);
        } catch (const CalculationError& e) {
            throw CalculationError(
                measurements_.table().place(open.resolution.line, *measurements_.columns().resolution), e.what());
        }
    }
    if (!entry) {
        entry = buildOnce(cluster.molecule, variant, [&] {
            SpeciesPatternCache::Entry built;
            try {
                built.patterns = std::make_shared<const ModelledPatterns>(
                    ModelledPatterns{model, BuildModelPatterns(table_, tableName_, cluster.molecule, model, goingOn)});
            } catch (const CalculationError& e) {
                // The reason is stored in the entry, not thrown, so a molecule that cannot be
                // modelled is cached too and is not tried again for the next cluster. Exceptions
                // of other types leave through buildOnce and cache nothing.
                built.problem = e.what();
            }
            return built;
        });
    }
    // The cached reason carries no place, because clusters with the same molecule may take it from
    // different rows; each adds its own here.
    if (!entry->patterns)
        throw CalculationError(places.molecule(), entry->problem);
    return entry->patterns;
}

// Returns a copy made under the lock, since the pointer from find leads into the cache, which
// other threads may change once the lock is gone.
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
        // Looked up again although patternsFor has just done so: another thread may have finished
        // the same entry between the two locks.
        if (const SpeciesPatternCache::Entry* entry = patterns_.find(molecule, variant))
            return *entry;
        if (const auto found = building_.find(key); found != building_.end()) {
            const std::shared_future<SpeciesPatternCache::Entry> waiting = found->second;
            // The lock has to go before the wait, because the builder needs mutex_ to store its
            // entry; waiting with it held would block both for good. The copied future stays
            // usable after the builder erases its own from building_.
            lock.unlock();
            return waiting.get();
        }
        // Registered under the same lock as the two checks above, so no second thread can start
        // building the same key.
        building_.emplace(key, promise.get_future().share());
    }
    try {
        SpeciesPatternCache::Entry built = build();
        {
            const std::lock_guard lock(mutex_);
            // Storing the entry and erasing the key happen under one lock. A thread looking in
            // between would otherwise find neither and build the patterns a second time.
            patterns_.insert(molecule, built, variant);
            building_.erase(key);
        }
        promise.set_value(built);
        return built;
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            // Without this a failed build would stay in building_ and hand its exception to later
            // callers as well; with the key gone, the next one builds afresh. Threads already
            // waiting are woken by the exception set below.
            building_.erase(key);
        }
        promise.set_exception(std::current_exception());
        throw;
    }
}

// The fit of a cluster whose patterns are known, several tracers' values put
// in the order of their peaks first (the peaks El-MAVEN's or AccuCor's layout
// leaves out measured as 0 and added to filled).
void ClusterCorrector::fit(BatchCluster& cluster, const OpenCluster& open, std::vector<std::string>& filled,
                           const ProgressReport& goingOn) const
{
    // Named only in a message: most clusters never need it.
    const auto where = [&] { return ClusterRowsPlace(measurements_, open, cluster); };
    const SpeciesPatterns& patterns = cluster.modelled->patterns;
    const bool fills = measurements_.layout() == MeasurementLayout::Labels;
    try {
        // Patterns that name peaks take their values by name, replacing cluster.measured. A null
        // pointer in place of filled marks a layout whose missing peaks are not filled in.
        if (!patterns.peaks.empty())
            cluster.measured = NamedPeakValues(patterns, NamedValues(measurements_, open, model_.tracers),
                                               fills ? &filled : nullptr);
        cluster.correction = CorrectCluster(patterns, cluster.measured, goingOn);
    } catch (const CalculationError& e) {
        // AddPeakNotes is not reached after a failed fit, so the notes on the model are set here
        // to stay with the problem.
        cluster.notes = ModelNotes(cluster.modelled->model, patterns);
        throw CalculationError(where(), e.what());
    }
    AddPeakNotes(cluster, where);
    // Comes after AddPeakNotes, which assigns the notes anew and would drop these. An empty text
    // means there is nothing to tell.
    for (const std::string& note : {FilledNote(measurements_, filled), UnmeasuredNote(patterns, cluster.measured)})
        if (!note.empty())
            cluster.notes.push_back(note);
    if (cluster.correction) {
        cluster.outcome = ClusterOutcome::Corrected;
    } else {
        cluster.outcome = ClusterOutcome::NoResult;
        AddProblem(cluster.problems, cluster.problemOrigins, where(), "every measured value is 0, so there is no result.");
    }
}

BatchCluster ClusterCorrector::correct(const ClusterKey& key, std::uint32_t peakGroup, const OpenCluster& open,
                                       const ProgressReport& goingOn)
{
    ThrowIfStopped();
    BatchCluster cluster;
    cluster.sample = key.sample;
    cluster.metabolite = key.metabolite;
    cluster.derivative = key.derivative;
    cluster.peakGroup = peakGroup;
    cluster.problems = open.problems;
    cluster.problemOrigins = open.problemOrigins;
    // Added to the problems found while the rows were read, so that the caller gets them together.
    // Any one of them ends the work before a formula is looked up.
    if (cluster.metabolite.empty())
        AddProblem(cluster.problems, cluster.problemOrigins,
                   measurements_.table().place(open.firstLine, measurements_.columns().metabolite),
                   "the metabolite is not named.");
    if (!cluster.problems.empty())
        return cluster;
    std::vector<std::string> filled;
    try {
        // The same condition as in patternsFor, which counts these values. For other models,
        // values named by peak can be read only in fit, once the patterns give the order of the
        // peaks.
        if (model_.tracers.size() == 1 && !model_.tandem)
            cluster.measured = PositionValues(measurements_, open, cluster, filled);
        const FormulaPlaces places = lookUp(cluster, open);
        cluster.modelled = patternsFor(cluster, open, places, filled, goingOn);
        if (cluster.modelled)
            fit(cluster, open, filled, goingOn);
    } catch (const CalculationError& e) {
        // The cluster is returned with its key, its problem and whatever was filled in before the
        // failure. Only CalculationError is turned into a problem; other exceptions reach the
        // caller.
        AddProblem(cluster.problems, cluster.problemOrigins, e);
    }
    return cluster;
}
