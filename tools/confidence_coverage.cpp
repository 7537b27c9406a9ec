// How often the 95 % intervals of `correct --noise` hold the truth, and how
// often its fit warnings go off on clusters that follow the noise model
// exactly. Each scenario is a molecule with known species fractions (some of
// them absent) and a noise level: every experiment measures the true cluster
// once with that noise, corrects it, estimates its confidence from the
// replicates, and counts for each species and mean enrichment whether the
// interval holds the true value, and whether any fit warning was raised. The
// last column gives the interval of the noise-free cluster itself, whose
// value is the truth. The second table gives the share of clusters that warn
// over a grid of noise levels, relative and absolute, for short and long
// chains and two tracers, and for alanine measured to M+9 with the positions
// past M+5 written as 0, as an instrument writes a value below its detection.
// Prints Markdown tables.
//
// usage: confidence_coverage [--experiments N] [--replicates R] [--jobs J] [--only coverage|warnings]
#include "calculation_error.h"
#include "correction.h"
#include "correction_limit.h"
#include "correction_uncertainty.h"
#include "fit_warnings.h"
#include "isotope_table.h"
#include "normal_deviates.h"
#include "number_text.h"
#include "parallel_uncertainty.h"
#include "percent_text.h"
#include "simulation.h"
#include "correction_model.h"
#include "correction_report.h"
#include "peak_values.h"

#include <charconv>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kDefaultExperiments = 1000;
constexpr int kDefaultReplicates = 1000;
constexpr int kDefaultJobs = 8;
constexpr std::uint64_t kReplicateSeed = 1;
constexpr int kRateDecimals = 1;
constexpr int kTruthDecimals = 2;

std::filesystem::path sourceFile(const char* relative) { return std::filesystem::path(ISOTOPE_SOURCE_DIR) / relative; }

struct OneTracerScenario {
    const char* name;
    const char* formula;
    std::vector<double> fractions;  // species 0 .. n
    int peaks;                      // M+0 .. M+peaks measured
    MeasurementNoise noise;
    int zerosFrom = -1;             // the positions from this one on are measured 0 (-1: none)
};

struct TwoTracerScenario {
    const char* name;
    const char* formula;
    std::vector<std::pair<std::string, double>> fractions;
    MeasurementNoise noise;
};

// Half of the molecules unlabeled, half with all n atoms labeled.
std::vector<double> halves(std::size_t n)
{
    std::vector<double> fractions(n + 1, 0.0);
    fractions.front() = fractions.back() = 50;
    return fractions;
}

const MeasurementNoise kRelative{0.01, false};
const MeasurementNoise kAbsolute{0.002, true};

const std::vector<OneTracerScenario> kOneTracer = {
    {"glucose 50/0…0/50", "C6H12O6", {50, 0, 0, 0, 0, 0, 50}, 6, kRelative},
    {"glucose 50/0…0/50", "C6H12O6", {50, 0, 0, 0, 0, 0, 50}, 6, kAbsolute},
    {"alanine 60/10/5/25, to M+5", "C3H7NO2", {60, 10, 5, 25}, 5, kRelative},
    {"alanine 60/10/5/25, to M+5", "C3H7NO2", {60, 10, 5, 25}, 5, kAbsolute},
    {"glutamate 70/0/0/10/0/20", "C5H9NO4", {70, 0, 0, 10, 0, 20}, 5, kRelative},
    {"glutamate 70/0/0/10/0/20", "C5H9NO4", {70, 0, 0, 10, 0, 20}, 5, kAbsolute},
    {"glucose 50/0.3/0/0/0/0/49.7", "C6H12O6", {50, 0.3, 0, 0, 0, 0, 49.7}, 6, kRelative},
    {"glucose 50/0.3/0/0/0/0/49.7", "C6H12O6", {50, 0.3, 0, 0, 0, 0, 49.7}, 6, kAbsolute},
    {"palmitate unlabeled, to M+18", "C16H32O2", {1}, 18, kRelative},
    {"palmitate unlabeled, to M+18", "C16H32O2", {1}, 18, kAbsolute},
    {"C30H62 50/0…0/50", "C30H62", halves(30), 30, kAbsolute},
    {"C30H62 50/0…0/50", "C30H62", halves(30), 30, kRelative},
    {"C100H202 50/0…0/50", "C100H202", halves(100), 100, MeasurementNoise{0.001, true}},
    {"C100H202 50/0…0/50", "C100H202", halves(100), 100, kRelative},
    {"C100H202, every species 1/101", "C100H202", std::vector<double>(101, 1.0), 100, MeasurementNoise{0.001, true}},
    {"glucose 50/0…0/50, large noise", "C6H12O6", {50, 0, 0, 0, 0, 0, 50}, 6, MeasurementNoise{0.05, true}},
    {"glucose 50/0…0/50, very large noise", "C6H12O6", {50, 0, 0, 0, 0, 0, 50}, 6, MeasurementNoise{0.15, true}},
};

const std::vector<TwoTracerScenario> kTwoTracers = {
    {"alanine C0N0 40, C2N0 20, C3N1 40", "C3H7NO2", {{"C0N0", 40}, {"C2N0", 20}, {"C3N1", 40}}, kRelative},
    {"alanine C0N0 40, C2N0 20, C3N1 40", "C3H7NO2", {{"C0N0", 40}, {"C2N0", 20}, {"C3N1", 40}}, kAbsolute},
    {"alanine, every species",
     "C3H7NO2",
     {{"C0N0", 30}, {"C0N1", 5}, {"C1N0", 10}, {"C1N1", 5}, {"C2N0", 15}, {"C2N1", 5}, {"C3N0", 10}, {"C3N1", 20}},
     kAbsolute},
    {"glutamate C0N0 50, C5N0 50", "C5H9NO4", {{"C0N0", 50}, {"C5N0", 50}}, kRelative},
    {"glutamate C0N0 50, C5N0 50", "C5H9NO4", {{"C0N0", 50}, {"C5N0", 50}}, kAbsolute},
    {"arginine C0N0 50, C6N4 50", "C6H14N4O2", {{"C0N0", 50}, {"C6N4", 50}}, kAbsolute},
};

// The false-alarm grid: each molecule at each noise level, relative and absolute.
const std::vector<double> kGridLevels = {1e-4, 1e-3, 0.01, 0.05, 0.1, 0.2};

const std::vector<OneTracerScenario> kGridOneTracer = {
    {"glucose 50/0…0/50", "C6H12O6", {50, 0, 0, 0, 0, 0, 50}, 6, {}},
    {"alanine 60/10/5/25, to M+9, 0 past M+5", "C3H7NO2", {60, 10, 5, 25}, 9, {}, 6},
    {"palmitate unlabeled, to M+18", "C16H32O2", {1}, 18, {}},
    {"C30H62 50/0…0/50", "C30H62", halves(30), 30, {}},
    {"C100H202 50/0…0/50", "C100H202", halves(100), 100, {}},
};

const std::vector<TwoTracerScenario> kGridTwoTracers = {
    {"alanine C0N0 40, C2N0 20, C3N1 40", "C3H7NO2", {{"C0N0", 40}, {"C2N0", 20}, {"C3N1", 40}}, {}},
    {"arginine C0N0 50, C6N4 50", "C6H14N4O2", {{"C0N0", 50}, {"C6N4", 50}}, {}},
};

std::string noiseName(const MeasurementNoise& noise)
{
    return NumberToText(noise.sd, '.') + (noise.absolute ? " abs" : " rel");
}

std::string rate(int hits, int of)
{
    return FixedPercentText(static_cast<double>(hits) / of, kRateDecimals) + " %";
}

// The true value of each quantity, the fractions first, then the mean
// enrichments, with the tally of experiments whose interval held it.
struct Tally {
    std::vector<std::string> names;
    std::vector<double> truth;
    std::vector<int> covered;
    std::vector<int> estimated;
    std::vector<std::string> exact;  // the noise-free cluster's value, spread and interval
    int warned = 0;
    int experiments = 0;

    void start(std::size_t quantities)
    {
        covered.assign(quantities, 0);
        estimated.assign(quantities, 0);
        exact.assign(quantities, "-");
    }
    void count(std::size_t q, const Uncertainty& u)
    {
        ++estimated[q];
        covered[q] += u.low <= truth[q] && truth[q] <= u.high ? 1 : 0;
    }
};

void print(const std::string& scenario, const MeasurementNoise& noise, const Tally& tally, bool warnings)
{
    for (std::size_t q = 0; q < tally.names.size(); ++q) {
        std::cout << "| " << scenario << " | " << noiseName(noise) << " | " << tally.names[q] << " | "
                  << FixedPercentText(tally.truth[q], kTruthDecimals) << " % | "
                  << (tally.estimated[q] > 0 ? rate(tally.covered[q], tally.estimated[q]) : std::string("-"))
                  << " | " << (q == 0 && warnings ? rate(tally.warned, tally.experiments) : std::string()) << " | "
                  << tally.exact[q] << " |\n";
    }
}

// clean measured with the noise, and 0 from position zerosFrom on (-1: nowhere).
std::vector<double> noisy(const std::vector<double>& clean, const MeasurementNoise& noise, NormalDeviates& deviates,
                          int zerosFrom)
{
    std::vector<double> measured = clean;
    for (std::size_t j = 0; j < measured.size(); ++j) {
        measured[j] += noise.sd * (noise.absolute ? 1.0 : measured[j]) * deviates.next();
        if (zerosFrom >= 0 && j >= static_cast<std::size_t>(zerosFrom))
            measured[j] = 0;
    }
    return measured;
}

// What one scenario is and how it is run.
struct Scenario {
    const SpeciesPatterns& patterns;
    std::vector<double> fractions;  // per species of patterns
    int peaks;
    MeasurementNoise noise;
    int zerosFrom;
};

struct Runs {
    int experiments;
    int replicates;
    int jobs;
};

// Every experiment of one scenario: the cluster of the species fractions
// at peaks 0 .. peaks measured with the noise, corrected, its confidence
// estimated and its fit checked as correct --noise checks it.
Tally run(const Scenario& scenario, const Runs& runs)
{
    const SpeciesPatterns& patterns = scenario.patterns;
    const std::vector<double>& fractions = scenario.fractions;
    const MeasurementNoise& noise = scenario.noise;
    const int experiments = runs.experiments;
    const std::vector<double> shares = SpeciesFractions(patterns, fractions);
    const std::vector<double> clean = SimulateCluster(patterns, fractions, scenario.peaks);
    Tally tally;
    for (std::size_t g = 0; g < FitSpeciesCount(patterns); ++g) {
        double truth = 0;
        for (const std::size_t s : FitSpeciesMembers(patterns, g))
            truth += shares[s];
        tally.names.push_back(PeakName(patterns, g));
        tally.truth.push_back(truth);
    }
    const std::vector<Tracer> tracers = PatternTracers(patterns);
    for (std::size_t t = 0; t < tracers.size(); ++t) {
        double labeled = 0;
        for (std::size_t k = 0; k < shares.size(); ++k)
            labeled += patterns.labels[k][t] * shares[k];
        tally.names.push_back(EnrichmentName(tracers, t));
        tally.truth.push_back(labeled / patterns.tracers[t].labelable);
    }
    tally.start(tally.names.size());

    NormalDeviates deviates(patterns.peaks.empty() ? 20240601 : 20240602);
    std::deque<std::vector<double>> measurements;
    std::deque<ClusterCorrection> corrections;
    std::vector<UncertaintyCluster> clusters;
    for (int e = 0; e < experiments; ++e) {
        std::vector<double> measured = noisy(clean, noise, deviates, scenario.zerosFrom);
        std::optional<ClusterCorrection> correction;
        try {
            correction = CorrectCluster(patterns, measured);
        } catch (const CalculationError&) {
        }
        if (!correction)
            continue;
        ++tally.experiments;
        std::vector<double> scales = ReplicateResiduumScales(patterns, measured, *correction, noise);
        measurements.push_back(std::move(measured));
        corrections.push_back(*correction);
        clusters.push_back({&patterns, &corrections.back(), static_cast<std::uint64_t>(e), std::move(scales)});
    }
    // The noise-free cluster last, its interval for the last column.
    corrections.push_back(*CorrectCluster(patterns, clean));
    clusters.push_back({&patterns, &corrections.back(), static_cast<std::uint64_t>(experiments)});
    const auto results = EstimateUncertainties(clusters, noise, runs.replicates, kReplicateSeed, runs.jobs);
    // Each cluster's warnings as correct --noise gives them: under the limit its replicates give.
    for (std::size_t c = 0; c + 1 < results->size(); ++c) {
        const std::optional<CorrectionUncertainty>& uncertainty = (*results)[c].uncertainty;
        const std::optional<double> sds = uncertainty ? uncertainty->warningSds : std::nullopt;
        if (!FitWarnings(patterns, measurements[c], corrections[c], noise, sds).empty())
            ++tally.warned;
    }
    const std::size_t fitSpecies = FitSpeciesCount(patterns);
    if (const auto& exact = results->back().uncertainty) {
        for (std::size_t k = 0; k < exact->fractions.size(); ++k)
            tally.exact[k] = UncertaintyText(exact->fractions[k]);
        for (std::size_t t = 0; t < exact->enrichments.size(); ++t)
            if (exact->enrichments[t])
                tally.exact[fitSpecies + t] = UncertaintyText(*exact->enrichments[t]);
    }
    for (std::size_t c = 0; c + 1 < results->size(); ++c) {
        const ClusterUncertainty& result = (*results)[c];
        if (!result.uncertainty)
            continue;
        for (std::size_t k = 0; k < result.uncertainty->fractions.size(); ++k)
            tally.count(k, result.uncertainty->fractions[k]);
        for (std::size_t t = 0; t < result.uncertainty->enrichments.size(); ++t)
            if (result.uncertainty->enrichments[t])
                tally.count(fitSpecies + t, *result.uncertainty->enrichments[t]);
    }
    return tally;
}

SpeciesPatterns oneTracerPatterns(const OneTracerScenario& s, const IsotopeTable& table)
{
    return BuildSpeciesPatterns(table, "table", {s.formula, "", std::nullopt}, Tracer{});
}

SpeciesPatterns twoTracerPatterns(const TwoTracerScenario& s, const IsotopeTable& table)
{
    CorrectionModel model;
    model.tracers = {{"C", "X"}, {"N", "Z"}};
    model.resolution = Resolution{140000, 200, ResolutionFormula::Orbitrap, 1};
    return BuildModelPatterns(table, "table", {s.formula, "", std::nullopt}, model);
}

Scenario twoTracerScenario(const TwoTracerScenario& s, const SpeciesPatterns& patterns, const MeasurementNoise& noise)
{
    return {patterns, NamedSpeciesFractions(patterns, s.fractions), static_cast<int>(patterns.peaks.size()) - 1, noise,
            -1};
}

void printCoverage(const IsotopeTable& nominal, const IsotopeTable& exact, const Runs& runs)
{
    std::cout << "| scenario | noise | quantity | truth | interval holds it | clusters warned "
                 "| noise-free cluster |\n"
              << "|---|---|---|---|---|---|---|\n";
    for (const OneTracerScenario& s : kOneTracer) {
        const SpeciesPatterns patterns = oneTracerPatterns(s, nominal);
        print(s.name, s.noise, run({patterns, s.fractions, s.peaks, s.noise, s.zerosFrom}, runs), true);
    }
    for (const TwoTracerScenario& s : kTwoTracers) {
        const SpeciesPatterns patterns = twoTracerPatterns(s, exact);
        print(std::string(s.name) + " (two tracers)", s.noise, run(twoTracerScenario(s, patterns, s.noise), runs),
              true);
    }
}

// One row per scenario, one column per noise level.
void printWarnings(const IsotopeTable& nominal, const IsotopeTable& exact, const Runs& runs)
{
    std::cout << "| scenario | noise |";
    for (double level : kGridLevels)
        std::cout << ' ' << NumberToText(level, '.') << " |";
    std::cout << "\n|---|---|";
    for (std::size_t i = 0; i < kGridLevels.size(); ++i)
        std::cout << "---|";
    std::cout << '\n';
    const auto row = [&](const std::string& name, bool absolute, const auto& scenarioAt) {
        std::cout << "| " << name << " | " << (absolute ? "abs" : "rel") << " |";
        for (double level : kGridLevels) {
            const Tally tally = run(scenarioAt(MeasurementNoise{level, absolute}), runs);
            std::cout << ' ' << (tally.experiments > 0 ? rate(tally.warned, tally.experiments) : std::string("-"))
                      << " |" << std::flush;
        }
        std::cout << '\n';
    };
    for (const OneTracerScenario& s : kGridOneTracer) {
        const SpeciesPatterns patterns = oneTracerPatterns(s, nominal);
        for (const bool absolute : {false, true})
            row(s.name, absolute, [&](const MeasurementNoise& noise) {
                return Scenario{patterns, s.fractions, s.peaks, noise, s.zerosFrom};
            });
    }
    for (const TwoTracerScenario& s : kGridTwoTracers) {
        const SpeciesPatterns patterns = twoTracerPatterns(s, exact);
        for (const bool absolute : {false, true})
            row(std::string(s.name) + " (two tracers)", absolute,
                [&](const MeasurementNoise& noise) { return twoTracerScenario(s, patterns, noise); });
    }
}

int readCount(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1)
        throw CalculationError("\"" + std::string(text) + "\" is not a count of 1 or more.");
    return value;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        Runs runs{kDefaultExperiments, kDefaultReplicates, kDefaultJobs};
        std::string_view only;
        if (argc % 2 == 0)
            throw CalculationError("every option needs a value");
        for (int i = 1; i + 1 < argc; i += 2) {
            const std::string_view option = argv[i];
            if (option == "--only") {
                only = argv[i + 1];
                if (only != "coverage" && only != "warnings")
                    throw CalculationError("--only takes coverage or warnings");
                continue;
            }
            const int value = readCount(argv[i + 1]);
            if (option == "--experiments")
                runs.experiments = value;
            else if (option == "--replicates")
                runs.replicates = value;
            else if (option == "--jobs")
                runs.jobs = value;
            else
                throw CalculationError("unknown option " + std::string(option));
        }
        const IsotopeTable nominal = LoadIsotopeTable(sourceFile("data/QOB_Isotopetable.txt"));
        const IsotopeTable exact = LoadIsotopeTable(sourceFile("examples/isotopes-15N-exact.txt"));
        std::cout << runs.experiments << " experiments per scenario, " << runs.replicates << " replicates each\n\n";
        if (only != "warnings")
            printCoverage(nominal, exact, runs);
        if (only.empty())
            std::cout << '\n';
        if (only != "coverage") {
            std::cout << "Share of the clusters that warn, by noise level:\n\n";
            printWarnings(nominal, exact, runs);
        }
    } catch (const CalculationError& e) {
        std::cerr << "confidence_coverage: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
