#pragma once

#include "correction_model.h"
#include "csv_table.h"
#include "isotope_table.h"

#include <string>
#include <string_view>
#include <vector>

// IsoCorrectoR's elements file read in place of the isotope table: columns
// Element, "Isotope abundance_Mass shift" (0.0107_1/0.9893_0: each isotope's
// abundance and its mass shift from the lightest), "Tracer isotope mass
// shift" and "Tracer purity". It holds mass shifts, not masses: enough for
// low and ultra-high resolution, which take every mass at its nearest whole
// number, and not for high resolution.

// The header names of the file, as IsoCorrectoR writes them.
inline constexpr std::string_view kElementsFirstColumn = "Element";
inline constexpr std::string_view kIsotopesColumn = "Isotope abundance_Mass shift";
inline constexpr std::string_view kTracerShiftColumn = "Tracer isotope mass shift";
inline constexpr std::string_view kTracerPurityColumn = "Tracer purity";

// The table masses stand at this whole number plus each isotope's mass shift;
// only their differences enter the patterns.
inline constexpr int kShiftBaseMass = 1000;

// An element the file gives a tracer isotope for.
struct ElementsTracer {
    std::string element;
    int massShift = 0;   // of the tracer isotope, its element's heaviest
    double purity = 1;   // the file's, 1 where it gives none
    bool purityGiven = false;
    std::vector<std::pair<int, double>> isotopes;  // the element's (mass shift, abundance)
};

struct ElementsFile {
    std::string fileName;
    IsotopeTable table;      // the elements, their masses kShiftBaseMass + shift
    std::string tableLines;  // the table's text
    std::vector<ElementsTracer> tracers;  // in the file's order
};

// Whether text is such a file: a CSV whose header's first field is Element
// and that names the isotopes column.
bool IsElementsFile(std::string_view text);

// Throws CalculationError naming the field for an isotope that is not
// abundance_shift, a number that cannot be read, an abundance outside 0 .. 1,
// abundances that do not add up to 1 (within 0.001),
// a shift that is not a whole number from 0, an element given twice, a tracer
// shift that is none of the element's isotopes or not its heaviest, and a
// purity outside (0, 1].
ElementsFile ReadElementsFile(std::string_view text, const std::string& fileName);

// Sets model's tracers to elements (in their order), each with a label line
// added to file.table whose tracer isotope has the file's purity (the
// --tracer-purity of model when set, which then stands for every tracer) and
// the other isotopes the rest in their natural proportions. Returns the
// report's line saying which tracers and purities were taken. Throws
// CalculationError for an element the file gives no tracer isotope for, and
// at high resolution, which needs masses.
std::string UseElementsTracers(ElementsFile& file, const std::vector<std::string>& elements, CorrectionModel& model);
