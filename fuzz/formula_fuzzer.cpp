// Any formula text through a whole calculation on a small fixed table: it must
// end in a pattern or a CalculationError, never a crash, hang or sanitizer report,
// and show what the calculation done atom by atom shows, to the byte, whatever
// the one engine calculated before.
#include "calculation_error.h"
#include "engine.h"
#include "fuzz_table_file.h"
#include "walk_outcomes.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kTable = "C,12,0.9893,13,0.0107\r\n"
                               "H,1,0.999885,2,0.000115\r\n"
                               "O,16,0.99757,17,0.00038,18,0.00205\r\n"
                               "Cl,35,0.7576,37,0.2424\r\n"
                               "X,12,0.01,13,0.99\r\n"
                               "Q\r\n"
                               "Z,1,0.5,2\r\n";

const FuzzTableFile tableFile("formula-fuzzer-table");
std::unique_ptr<Engine> engine;
// Smaller bounds than the program's keep each run fast; the stopping path is the same.
constexpr EnumerationLimits kLimits = {20'000, 200'000};
const IsotopeTable table = ParseIsotopeTable(kTable, "t.txt");

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine = std::make_unique<Engine>(tableFile.write(kTable));
    engine->setLimits(kLimits);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string formula(reinterpret_cast<const char*>(data), size);
    const WalkOutcome shown = OutcomeOfEngine(*engine, formula);
    if (shown.message.empty() && shown.pattern.empty())
        __builtin_trap();  // success always leaves a pattern
    const std::string difference = EngineOutcomeDifference(
        OutcomeAtomByAtom(table, formula, engine->tablePath().string(), kLimits), shown);
    if (!difference.empty()) {
        std::fprintf(stderr, "formula %s\n%s\n", formula.c_str(), difference.c_str());
        __builtin_trap();
    }
    return 0;
}
