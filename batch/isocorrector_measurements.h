#pragma once

#include "correction.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

// IsoCorrectoR's measurements file read in place of the measurements table:
// the first field of the header is Measurements/Samples and the others name
// the samples; each row is one isotopologue of one molecule, Name_x (M+x of
// one tracer), Name_C2.N1 (two 13C and one 15N of several tracers) or
// Name_x.y (MS/MS: precursor M+x, product M+y), with a value per sample and
// blanks where it was not measured.

inline constexpr std::string_view kMeasurementsFirstColumn = "Measurements/Samples";

// Whether text is such a file.
bool IsIsoCorrectoRMeasurements(std::string_view text);

// What messages call the table that LongMeasurementsText makes of fileName's.
std::string LongMeasurementsName(const std::string& fileName);

// The measurements as the batch reads them, and where each value stands in
// the file.
// The long table's line of its first value, after its header.
inline constexpr std::size_t kLongFirstValueLine = 2;

struct LongMeasurements {
    std::string text;
    std::string fileName;
    std::vector<std::string> samples;  // the file's header, by column
    // Per line of text after its header: the file's line and column (from 0) of its value.
    std::vector<std::pair<std::size_t, std::size_t>> places;
};

// message with each place in the long table (LongMeasurementsName(fileName)
// then ", line 9" or ", lines 9 to 10") written as the file's place of those
// values: "m.csv, lines 2 to 3, column 3 (S2)", the long table's column that
// may follow the line said by the sample's. Any other text is left as it is.
std::string FilePlaces(const std::string& message, const LongMeasurements& measurements);

// The molecules the measurements may name.
struct MeasuredMolecules {
    bool known = false;                              // the molecules file's: a row of another is refused
    std::set<std::string, std::less<>> names;        // when known
    bool tandem = false;                             // the batch is MS/MS (HasTandemMolecules)
    std::set<std::string, std::less<>> tandemNames;  // its molecules with a neutral loss, rows Name_x.y
};

// The measurements as the batch reads them (sample, metabolite, isotopologue,
// area; tab-separated), sample by sample, each sample's rows in the file's
// order. A blank (or IsMissingValue's NA ...) is a value not measured: an
// empty area, which the batch leaves out of the fit; a molecule of no value
// in a sample has no rows there. In an MS/MS batch a molecule without a
// neutral loss has its M+x named x.x. Throws CalculationError naming the
// field for a row name that is not Name_isotopologue, a molecule not known,
// an isotopologue given twice, a position of one tracer for several or a peak
// of elements that are not the tracers, an MS/MS row of a molecule without a
// neutral loss or an MS row of one with it, a sample named twice, and a value
// that is not a number.
LongMeasurements LongMeasurementsText(std::string_view text, const std::string& fileName,
                                      const MeasuredMolecules& molecules, const std::vector<Tracer>& tracers);
