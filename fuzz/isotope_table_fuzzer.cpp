// Arbitrary file content as the isotope table, loaded and used for a small
// formula: a pattern or a CalculationError, nothing else.
#include "calculation_error.h"
#include "engine.h"
#include "fuzz_table_file.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr const char* kFormulas[] = {"CH2", "C2H5Cl", "A3B2"};

const FuzzTableFile tableFile("isotope-table-fuzzer");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    Engine engine(tableFile.write(content));
    engine.limits = {20'000, 200'000};
    for (const char* formula : kFormulas) {
        try {
            engine.CalculateIsotopePattern(formula);
        } catch (const CalculationError&) {
        }
    }
    return 0;
}
