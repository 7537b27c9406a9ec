// Peak memory of `correct --explain-file` on a large batch: glucose in 7-row
// clusters, one per sample, of 16 and 115 MB of measurements, corrected as
// the command does it (RunCorrect, the TSV report discarded), the explanation
// (about 40 times the measurements) written to a file beside them. The goal:
// 4 times the measurements plus 100 MB, the explanation written as each
// cluster is done.
// Run on demand: build/bench/explain_bench (writes some GB to the temporary folder)
#include "bench_memory.h"
#include "commands.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kTable = std::filesystem::path(ISOTOPE_SOURCE_DIR) / "data" / "QOB_Isotopetable.txt";

// Keeps nothing, as a report that goes to /dev/null.
class DiscardingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Glucose M+0 .. M+6, one cluster per sample, until the file holds about megabytes MB.
void writeMeasurements(const std::filesystem::path& path, std::size_t megabytes)
{
    const char* areas[] = {"465120", "31790", "6710", "402", "771", "28250", "466890"};
    std::ofstream file(path, std::ios::binary);
    std::size_t size = 0;
    const std::string header = "sample\tmetabolite\tderivative\tisotopologue\tarea\n";
    file << header;
    size += header.size();
    for (std::size_t sample = 0; size < megabytes * kMegabyte; ++sample)
        for (std::size_t j = 0; j < std::size(areas); ++j) {
            const std::string row = std::to_string(sample) + "\tglucose\t\t" + std::to_string(j) + "\t" + areas[j] + "\n";
            file << row;
            size += row.size();
        }
}

struct Figures {
    double inputMegabytes = 0;
    double explanationMegabytes = 0;
    double peakMegabytes = 0;
    double seconds = 0;
};

// In a child process of its own, so that its peak is not the generator's.
Figures measureInChild(const std::filesystem::path& folder)
{
    const pid_t child = fork();
    if (child == 0) {
        std::istringstream in;
        DiscardingBuffer discarded;
        std::ostream out(&discarded);
        std::ostringstream err;
        const int exitCode = RunCorrect({"--table", kTable.string(), "--format", "tsv", "--metabolites",
                                         (folder / "metabolites.tsv").string(), (folder / "measurements.tsv").string(),
                                         "--explain-file", (folder / "explained.tsv").string()},
                                        in, out, err);
        _exit(exitCode);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Figures figures;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != kExitOk)
        return figures;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.peakMegabytes = PeakMegabytes(usage);
    figures.inputMegabytes = static_cast<double>(std::filesystem::file_size(folder / "measurements.tsv")) / kMegabyte;
    figures.explanationMegabytes = static_cast<double>(std::filesystem::file_size(folder / "explained.tsv")) / kMegabyte;
    return figures;
}

void BM_ExplanationFileMemory(benchmark::State& state)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("explain-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    writeMeasurements(folder / "measurements.tsv", static_cast<std::size_t>(state.range(0)));
    std::ofstream(folder / "metabolites.tsv", std::ios::binary) << "name\tformula\nglucose\tC6H12O6\n";
    Figures figures;
    for (auto _ : state) {
        figures = measureInChild(folder);
        state.SetIterationTime(figures.seconds);
    }
    std::filesystem::remove_all(folder);
    if (figures.peakMegabytes == 0)
        state.SkipWithError("the batch did not run through");
    state.counters["explanation_MB"] = figures.explanationMegabytes;
    SetMemoryCounters(state, figures.inputMegabytes, figures.peakMegabytes);
}

}  // namespace

BENCHMARK(BM_ExplanationFileMemory)
    ->ArgName("MB")
    ->Arg(16)
    ->Arg(115)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
