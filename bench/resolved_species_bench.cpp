// Cost of the species matrices at high resolution: 10,000 clusters of
// metabolites from C2 to C20, each cluster's matrix built from the fine
// structure at Orbitrap 70,000 @ 200 as a correction without caching would, and
// the same clusters at low resolution for comparison; then the whole
// high-resolution correction of 10,000 noisy clusters, each cluster's matrix
// built and fitted, and the same as a batch (table read, patterns kept per
// molecule, TSV report written). The whole correction is to take under 3 s on
// one core. BM_SpeciesOfMolecule builds the species of one molecule at a time
// (one tracer and two), beside IsoSpec's fine structure of the whole molecule
// to the same total probability in the same run: its layered generator walked
// as a bare loop (BM_IsoSpecFineStructure) and its own total-probability
// envelope (BM_IsoSpecTotalProbability); BM_FineStructureWalk is our walk of
// the whole molecule into peaks. Run on demand: build/bench/resolved_species_bench
#include "correction.h"
#include "correction_batch.h"
#include "correction_model.h"
#include "correction_report.h"
#include "fine_structure.h"
#include "isospec_formula.h"
#include "isotope_table.h"
#include "number_text.h"
#include "simulation.h"
#include "nominal_species.h"
#include "resolved_species.h"
#include "species_atoms.h"

#include <IsoSpec++/fixedEnvelopes.h>
#include <IsoSpec++/isoSpec++.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kExactTable
    = std::filesystem::path(ISOTOPE_SOURCE_DIR) / "data" / "QOB_Isotopetable_exact.txt";

// Metabolites from 2 to 20 carbons with the nitrogen, sulfur and phosphorus
// whose isotopes a high resolution pools or resolves; some as TBDMS derivatives.
const LabeledMolecule kMolecules[] = {
    {"C2H5NO2", "", std::nullopt},           // glycine
    {"C3H7NO2S", "", std::nullopt},          // cysteine
    {"C3H5O6P", "", std::nullopt},           // phosphoenolpyruvate
    {"C3H7NO3", "C12H30Si2", std::nullopt},  // serine, 2 TBDMS
    {"C4H7NO4", "", std::nullopt},           // aspartate
    {"C5H6O5", "", std::nullopt},            // 2-oxoglutarate
    {"C5H11NO2S", "", std::nullopt},         // methionine
    {"C5H9NO4", "C18H45Si3", std::nullopt},  // glutamate, 3 TBDMS
    {"C6H13O9P", "", std::nullopt},          // glucose-6-phosphate
    {"C6H8O7", "", std::nullopt},            // citrate
    {"C7H15O10P", "", std::nullopt},         // sedoheptulose-7-phosphate
    {"C9H11NO2", "", std::nullopt},          // phenylalanine
    {"C10H17N3O6S", "", std::nullopt},       // glutathione
    {"C10H16N5O13P3", "", std::nullopt},     // ATP
    {"C11H12N2O2", "", std::nullopt},        // tryptophan
    {"C15H24N2O17P2", "", std::nullopt},     // UDP-glucose
    {"C16H32O2", "", std::nullopt},          // palmitate
    {"C18H36O2", "", std::nullopt},          // stearate
    {"C20H32O2", "", std::nullopt},          // arachidonate
};
constexpr int kClusters = 10'000;
const Resolution kOrbitrap{70000, 200, ResolutionFormula::Orbitrap, 1};
const Tracer kCarbon{"C", "X"};

template <typename Build>
void buildAll(benchmark::State& state, Build build)
{
    const IsotopeTable table = LoadIsotopeTable(kExactTable);
    for (auto _ : state)
        for (int c = 0; c < kClusters; ++c)
            benchmark::DoNotOptimize(build(table, kMolecules[static_cast<std::size_t>(c) % std::size(kMolecules)]));
    state.counters["clusters"] = kClusters;
    state.counters["time_per_cluster"]
        = benchmark::Counter(kClusters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ResolvedMatrices(benchmark::State& state)
{
    buildAll(state, [](const IsotopeTable& table, const LabeledMolecule& molecule) {
        return BuildResolvedSpeciesPatterns(table, "exact", molecule, kCarbon, {}, kOrbitrap);
    });
}

void BM_NominalMatrices(benchmark::State& state)
{
    buildAll(state, [](const IsotopeTable& table, const LabeledMolecule& molecule) {
        return BuildNominalSpeciesPatterns(table, "exact", molecule, kCarbon, {});
    });
}

constexpr int kExtraPeaks = 2;           // measured past M+n, as one does
constexpr double kRelativeNoise = 0.01;  // 1 % of each value

const CorrectionModel kHighResolution{{kCarbon}, {}, kOrbitrap};

// Each cluster's measured values, simulated at the high resolution from
// random species fractions (half of them absent) with noise.
struct NoisyClusters {
    std::vector<std::vector<double>> values;  // cluster c is of kMolecules[c % size]
    std::string measurements = "sample\tmetabolite\tderivative\tisotopologue\tarea\n";
    std::string metabolites = "name\tformula\n";
    std::string derivatives = "name\tformula\n";
};

NoisyClusters noisyClusters(const IsotopeTable& table)
{
    NoisyClusters clusters;
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> share(0, 1);
    std::normal_distribution<double> noise(0, kRelativeNoise);
    std::vector<SpeciesPatterns> patterns;
    for (std::size_t m = 0; m < std::size(kMolecules); ++m) {
        const LabeledMolecule& molecule = kMolecules[m];
        patterns.push_back(BuildModelPatterns(table, "exact", molecule, kHighResolution));
        clusters.metabolites += "m" + std::to_string(m) + "\t" + molecule.formula + "\n";
        clusters.derivatives += "d" + std::to_string(m) + "\t" + molecule.derivative + "\n";
    }
    for (int c = 0; c < kClusters; ++c) {
        const std::size_t m = static_cast<std::size_t>(c) % std::size(kMolecules);
        std::vector<double> fractions(patterns[m].species.size());
        for (double& fraction : fractions)
            fraction = share(random) < 0.5 ? 0 : share(random);
        fractions.front() += 1;
        std::vector<double> values = SimulateCluster(patterns[m], fractions, patterns[m].tracers.front().labelable + kExtraPeaks);
        const std::string derivative = kMolecules[m].derivative.empty() ? "" : "d" + std::to_string(m);
        for (std::size_t j = 0; j < values.size(); ++j) {
            values[j] *= 1e6 * (1 + noise(random));
            clusters.measurements += "s" + std::to_string(c) + "\tm" + std::to_string(m) + "\t" + derivative + "\t"
                                     + std::to_string(j) + "\t" + RoundTripNumberText(values[j]) + "\n";
        }
        clusters.values.push_back(std::move(values));
    }
    return clusters;
}

// Every cluster's matrix built from its fine structure, then fitted: nothing kept between clusters.
void BM_CorrectEachClusterHighResolution(benchmark::State& state)
{
    const IsotopeTable table = LoadIsotopeTable(kExactTable);
    const NoisyClusters clusters = noisyClusters(table);
    for (auto _ : state)
        for (int c = 0; c < kClusters; ++c) {
            const LabeledMolecule& molecule = kMolecules[static_cast<std::size_t>(c) % std::size(kMolecules)];
            const SpeciesPatterns patterns
                = BuildModelPatterns(table, "exact", molecule, kHighResolution);
            benchmark::DoNotOptimize(CorrectCluster(patterns, clusters.values[static_cast<std::size_t>(c)]));
        }
    state.counters["clusters"] = kClusters;
    state.counters["time_per_cluster"]
        = benchmark::Counter(kClusters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The batch as `isotope-pattern correct --resolution 70000 --resolution-at 200` runs it.
void BM_CorrectBatchHighResolution(benchmark::State& state)
{
    const NoisyClusters clusters = noisyClusters(LoadIsotopeTable(kExactTable));
    for (auto _ : state) {
        const IsotopeTable table = LoadIsotopeTable(kExactTable);
        const CorrectionBatch batch
            = CorrectBatch(table, "exact",
                           {clusters.measurements, "measurements", clusters.metabolites, "metabolites",
                            clusters.derivatives, "derivatives"},
                           kHighResolution);
        const std::string report = CorrectionTsv(batch);
        benchmark::DoNotOptimize(report.data());
    }
    state.counters["clusters"] = kClusters;
}

// One molecule's species at Orbitrap 70,000 @ 200, with its tracers.
struct MoleculeCase {
    const char* formula;
    std::vector<Tracer> tracers;
};

const MoleculeCase kMoleculeCases[] = {
    {"C55H98O6", {kCarbon}},                // a triglyceride, 56 species
    {"C20H32O2", {kCarbon}},                // arachidonate
    {"C10H16N5O13P3", {kCarbon}},           // ATP
    {"C5H10N2O3", {kCarbon, {"N", "Z"}}},   // glutamine, 13C and 15N: a walk per species
    {"C18H36O2", {{"O", "Q"}}},             // stearate, 18O (17O off the steps): a walk per species
};

// The exact table with the labels of 15N (Z) and 18O (Q), 99 % pure.
IsotopeTable labelTable()
{
    std::string text = ReadIsotopeTableFile(kExactTable, "exact");
    text += "Z,14.00307400443,0.01,15.00010889888,0.99\nQ,15.99491461957,0.01,17.99915961286,0.99\n";
    return ParseIsotopeTable(text, "exact");
}

void BM_SpeciesOfMolecule(benchmark::State& state)
{
    const MoleculeCase& molecule = kMoleculeCases[state.range(0)];
    const IsotopeTable table = labelTable();
    const CorrectionModel model{molecule.tracers, {}, kOrbitrap};
    std::size_t species = 0;
    for (auto _ : state) {
        const SpeciesPatterns patterns = BuildModelPatterns(table, "exact", {molecule.formula, "", std::nullopt}, model);
        species = patterns.species.size();
        benchmark::DoNotOptimize(patterns.species.data());
    }
    state.SetLabel(molecule.formula);
    state.counters["species"] = static_cast<double>(species);
}

// The whole molecule's natural fine structure walked into peaks as a species' is.
void BM_FineStructureWalk(benchmark::State& state)
{
    const MoleculeCase& molecule = kMoleculeCases[state.range(0)];
    const IsotopeTable table = LoadIsotopeTable(kExactTable);
    const std::vector<AtomKind> atoms
        = ReadSpeciesAtoms(table, "exact", {molecule.formula, "", 0}, kCarbon, {}, LabelMassMatch::Exact).fixed;
    std::size_t peaks = 0;
    for (auto _ : state) {
        std::vector<double> column(64, 0.0);
        peaks = 0;
        const double total = VisitFineStructure(atoms, "the molecule", [&](double mass, double probability) {
            column[static_cast<std::size_t>(mass) % column.size()] += probability;
            ++peaks;
        });
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(column.data());
    }
    state.SetLabel(molecule.formula);
    state.counters["isotopologues"] = static_cast<double>(peaks);
}

// IsoSpec's layered generator to 1 - kFineStructureLeftOut, each
// isotopologue's mass and probability read: the bare loop of one call.
void BM_IsoSpecFineStructure(benchmark::State& state)
{
    const std::string formula = IsoSpecFormula(kMoleculeCases[state.range(0)].formula);
    std::size_t peaks = 0;
    for (auto _ : state) {
        IsoSpec::IsoLayeredGenerator generator(IsoSpec::Iso(formula.c_str(), false));
        double covered = 0;
        double masses = 0;
        peaks = 0;
        while (covered < 1 - kFineStructureLeftOut && generator.advanceToNextConfiguration()) {
            covered += generator.prob();
            masses += generator.mass();
            ++peaks;
        }
        benchmark::DoNotOptimize(covered);
        benchmark::DoNotOptimize(masses);
    }
    state.SetLabel(kMoleculeCases[state.range(0)].formula);
    state.counters["isotopologues"] = static_cast<double>(peaks);
}

// IsoSpec's own envelope of the same total probability.
void BM_IsoSpecTotalProbability(benchmark::State& state)
{
    const std::string formula = IsoSpecFormula(kMoleculeCases[state.range(0)].formula);
    std::size_t peaks = 0;
    for (auto _ : state) {
        IsoSpec::FixedEnvelope envelope
            = IsoSpec::FixedEnvelope::FromTotalProb(IsoSpec::Iso(formula.c_str(), false), 1 - kFineStructureLeftOut, false);
        peaks = envelope.confs_no();
        benchmark::DoNotOptimize(envelope.probs());
    }
    state.SetLabel(kMoleculeCases[state.range(0)].formula);
    state.counters["isotopologues"] = static_cast<double>(peaks);
}

constexpr int kLastMoleculeCase = static_cast<int>(std::size(kMoleculeCases)) - 1;

}  // namespace

BENCHMARK(BM_SpeciesOfMolecule)->DenseRange(0, kLastMoleculeCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FineStructureWalk)->DenseRange(0, kLastMoleculeCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsoSpecFineStructure)->DenseRange(0, kLastMoleculeCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsoSpecTotalProbability)->DenseRange(0, kLastMoleculeCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolvedMatrices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NominalMatrices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorrectEachClusterHighResolution)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorrectBatchHighResolution)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
