// A typed fractions column through the whole labeled calculation after a native
// one: the first byte picks the molecule, the rest is the column's text. Every
// input ends in a result of 101 values or a CalculationError.
#include "calculation_error.h"
#include "engine.h"
#include "fuzz_table_file.h"
#include "labeled_mixture.h"
#include "number_text.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr const char* kTable = "C,12,0.9893,13,0.0107\r\n"
                               "H,1,0.999885,2,0.000115\r\n"
                               "O,16,0.99757,17,0.00038,18,0.00205\r\n"
                               "Cl,35,0.7576,37,0.2424\r\n"
                               "X,12,0.01,13,0.99\r\n";
constexpr const char* kMolecules[] = {"C6H12O6", " CH4 ", "CH3Cl", "ClCH3", "H2O", "C2X1H6", "C 3 H 8"};

const FuzzTableFile tableFile("fractions-fuzzer-table");
std::unique_ptr<Engine> engine;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine = std::make_unique<Engine>(tableFile.write(kTable));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string molecule = kMolecules[data[0] % std::size(kMolecules)];
    const std::string fractions(reinterpret_cast<const char*>(data + 1), size - 1);
    engine->CalculateIsotopePattern(molecule);
    const LabeledMixtureInput input{molecule, fractions, ToInt16(engine->Pattern.front().mass), engine->AtomCountC,
                                    engine->AtomCountX, data[0] & 0x80 ? ',' : '.'};
    try {
        const LabeledMixtureResult result = CalculateLabeledMixture(*engine, input);
        if (result.values.size() != static_cast<std::size_t>(kMixtureMassCount))
            __builtin_trap();
    } catch (const CalculationError&) {
    }
    return 0;
}
