// Any formula text through a whole calculation on a small fixed table: it must
// end in a pattern or a CalculationError, never a crash, hang or sanitizer report.
#include "calculation_error.h"
#include "engine.h"
#include "fuzz_table_file.h"

#include <cstdint>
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine = std::make_unique<Engine>(tableFile.write(kTable));
    // Smaller bounds than the program's keep each run fast; the stopping path is the same.
    engine->limits = {20'000, 200'000};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string formula(reinterpret_cast<const char*>(data), size);
    try {
        engine->CalculateIsotopePattern(formula);
        if (engine->Pattern.empty())
            __builtin_trap();  // success always leaves a pattern
    } catch (const CalculationError&) {
    }
    return 0;
}
