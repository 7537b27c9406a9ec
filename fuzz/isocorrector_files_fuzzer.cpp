// Any text read as each of IsoCorrectoR's three files and as a formula with
// Lab terms, and as the measurements of a batch with fixed elements and
// molecules: a CalculationError or a result, never a crash; a formula read
// keeps its labelable counts within the element's atoms.
#include "calculation_error.h"
#include "correction_batch.h"
#include "isocorrector_elements.h"
#include "isocorrector_measurements.h"
#include "isocorrector_molecules.h"
#include "labelable_formula.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Carbon and nitrogen each have a second isotope one mass unit up, while hydrogen has a single
// isotope and no tracer. Its blank tracer cells, and the blank purity of nitrogen, mean that empty
// cells are read here too.
constexpr std::string_view kElements = "Element,Isotope abundance_Mass shift,Tracer isotope mass shift,Tracer purity\n"
                                       "C,0.9893_0/0.0107_1,1,0.99\nH,1_0,,\nN,0.99636_0/0.00364_1,1,\n";
constexpr std::string_view kMolecules = "Molecule,MS ion or MS/MS product ion\nAla,C3H7NO2LabC2\nGly,C2H5NO2\n";

// Drops whatever the batch hands on, since the target asks only that CorrectBatch returns or
// refuses.
class CountingSink : public CorrectionSink {
public:
    void cluster(const BatchCluster&) override {}
    void row(const BatchRow&, const ClusterCorrection*) override {}
};

// Swallows CalculationError alone, so an exception of another kind leaves the target and ends the
// run. Each step has a call of its own, so a refusal in one does not keep the later ones from
// running.
template <typename Call>
void tolerate(Call&& call)
{
    try {
        call();
    } catch (const CalculationError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<Tracer> carbon{{"C", "X"}};
    tolerate([&] {
        const LabelableFormula formula = ParseLabelableFormula(text);
        // A trap and not an exception, so that tolerate cannot swallow a count that is out of
        // range.
        for (const LabelableCount& count : formula.counts)
            if (count.atoms < 0 || count.atoms > count.elementAtoms)
                __builtin_trap();
    });
    tolerate([&] {
        ElementsFile elements = ReadElementsFile(text, "e.csv");
        CorrectionModel model;
        UseElementsTracers(elements, {"C"}, model);
    });
    tolerate([&] { MetabolitesTableText(ReadMoleculesFile(text, "m.csv"), carbon); });
    tolerate([&] { LongMeasurementsText(text, "t.csv", {true, {"Ala", "Eth"}, true, {"Eth"}}, carbon); });
    tolerate([&] {
        // Built on the first input that gets here and kept for the later ones, as nothing in it
        // depends on the input.
        static ElementsFile elements = [] {
            ElementsFile file = ReadElementsFile(kElements, "e.csv");
            CorrectionModel model;
            UseElementsTracers(file, {"C"}, model);
            return file;
        }();
        static const std::string metabolites = MetabolitesTableText(ReadMoleculesFile(kMolecules, "m.csv"), carbon);
        const LongMeasurements measured = LongMeasurementsText(text, "s.csv", {true, {"Ala", "Gly"}, false, {}}, carbon);
        const std::string& measurements = measured.text;
        // The input serves a second time, as the tail of a message that already names the
        // generated table, so arbitrary text follows the word "line" into FilePlaces.
        FilePlaces(LongMeasurementsName("s.csv") + ", line" + std::string(text), measured);
        CountingSink sink;
        CorrectBatch(elements.table, "e.csv", {measurements, "s.csv", metabolites, "m.csv", std::nullopt, ""}, sink);
    });
    return 0;
}
