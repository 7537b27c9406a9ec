/*
 * Turns a CSV with one column per sample into the long table the batch reads, one value a line,
 * and turns places in that table back into places in the CSV. LongMeasurementsText first reads
 * each row's name into a RowName, refusing isotopologues given twice, and then writes the values
 * sample by sample. For each line after the header it adds one entry to places, in the same order.
 * FilePlaces depends on that pairing, and on the messages calling the table what
 * LongMeasurementsName returns.
 */
#include "isocorrector_measurements.h"

#include "calculation_error.h"
#include "csv_table.h"
#include "formula_parser.h"
#include "isotopologue_names.h"
#include "measurement_table.h"
#include "tandem_species.h"
#include "message_text.h"
#include "number_text.h"
#include "tsv_table.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>

namespace {

constexpr char kNameSeparator = '_';
constexpr char kTermSeparator = '.';

// "C, N": the tracers' elements, for messages.
// A measured row: its molecule and the isotopologue as the batch names it,
// its position for one tracer.
struct RowName {
    std::string molecule;
    // Written anew from the numbers read, so that Glu_02 and Glu_2, or Glu_C2 when C is the one
    // tracer, give the same text and are found to be the same peak.
    std::string isotopologue;
    // Empty for several tracers and in an MS/MS batch, where isotopologue alone says which peak it
    // is.
    std::optional<std::size_t> position;
};

bool holds(const std::set<std::string, std::less<>>& names, std::string_view name)
{
    return names.find(name) != names.end();
}

RowName readRowName(const CsvTable& table, const CsvLine& line, const std::vector<Tracer>& tracers,
                    const MeasuredMolecules& molecules)
{
    const std::string& text = table.field(line, 0);
    const auto fail = [&](const std::string& why) {
        return CalculationError(table.place(line, 0) + ": " + QuotedExcerpt(text) + " " + why);
    };
    // The last separator counts, so a molecule's name may hold others: Glc_6P_2 is molecule
    // Glc_6P, isotopologue 2. A mark at either end would leave the molecule or the isotopologue
    // empty.
    const std::size_t mark = text.rfind(kNameSeparator);
    if (mark == std::string::npos || mark == 0 || mark + 1 == text.size())
        throw fail("is not a molecule and its isotopologue joined by \"_\" (Glu_2, Glu_C2.N1 or, MS/MS, Glu_2.1).");
    RowName row{text.substr(0, mark), {}, {}};
    const std::string_view suffix = std::string_view(text).substr(mark + 1);
    const std::size_t dot = suffix.find(kTermSeparator);
    const bool tandemMolecule = holds(molecules.tandemNames, row.molecule);
    // Digits on both sides of the first dot mark an MS/MS row, whatever the molecule. C2.N1 fails
    // this because its parts begin with letters, and 2.1.0 because 1.0 is not all digits; both go
    // on to be read as element counts.
    if (dot != std::string_view::npos && AllDigits(suffix.substr(0, dot)) && AllDigits(suffix.substr(dot + 1))) {
        if (!tandemMolecule)
            throw fail("is an MS/MS row (precursor and product ion's shifts), but " + QuotedExcerpt(row.molecule)
                       + " has no neutral loss in the molecules file.");
        const std::optional<std::pair<int, int>> position = ReadTandemPosition(suffix);
        if (!position)
            throw fail("names a position beyond any formula's atoms.");
        row.isotopologue = TandemPositionText(position->first, position->second);
        return row;
    }
    if (tandemMolecule)
        throw fail("names an MS position, but " + QuotedExcerpt(row.molecule)
                   + " is measured by MS/MS: name its rows by the precursor's and the product ion's shifts, as in "
                     "Glu_2.1.");
    if (AllDigits(suffix)) {
        if (tracers.size() > 1)
            throw fail("names a position of one tracer, but the run has " + TracerCountWord(tracers.size())
                       + ": name each tracer's count, as in Glu_C2.N1.");
        std::size_t position = 0;
        const auto [stop, error] = std::from_chars(suffix.data(), suffix.data() + suffix.size(), position);
        if (error != std::errc() || position > kMaxAtoms)
            throw fail("names a position beyond any formula's atoms.");
        row.position = position;
        row.isotopologue = std::to_string(position);
        if (molecules.tandem) {  // its own product ion, nothing lost
            const int shift = static_cast<int>(position);
            row.isotopologue = TandemPositionText(shift, shift);
            row.position.reset();
        }
        return row;
    }

    // Element counts joined by dots, in any order; a tracer left out counts 0.
    std::map<std::string, std::string, std::less<>> counts;
    std::size_t start = 0;
    // The bound is <= so that a dot at the end is seen: C2. leaves start at the suffix's size, and
    // the empty term read there is refused. After a last term without a dot, start is one past the
    // size and the loop ends.
    while (start <= suffix.size()) {
        const std::size_t end = std::min(suffix.find(kTermSeparator, start), suffix.size());
        const std::string_view term = suffix.substr(start, end - start);
        std::size_t digits = 0;
        // Stops at the first digit, so digits is the length of the element's symbol: for C2 it is
        // 1, which splits the term into C and 2.
        while (digits < term.size() && !(term[digits] >= '0' && term[digits] <= '9'))
            ++digits;
        const std::string element(term.substr(0, digits));
        const bool tracer = std::any_of(tracers.begin(), tracers.end(),
                                        [&](const Tracer& t) { return t.element == element; });
        if (!AllDigits(term.substr(digits)) || !tracer)
            throw fail("is not a molecule and an isotopologue: " + QuotedExcerpt(term)
                       + " is no tracer element's count (the tracers are " + TracerElementList(tracers) + ").");
        if (!counts.emplace(element, std::string(term.substr(digits))).second)
            throw fail("gives the count of " + element + " twice.");
        start = end + 1;
    }
    // Goes by the tracers' order, not the row's: with tracers C and N, both Glu_C2.N1 and
    // Glu_N1.C2 become C2N1, and Glu_C2 becomes C2N0.
    for (const Tracer& t : tracers) {
        const auto found = counts.find(t.element);
        std::size_t count = 0;
        if (found != counts.end()) {
            const std::string& digits = found->second;
            const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
            if (error != std::errc() || count > kMaxAtoms)
                throw fail("gives more atoms of " + t.element + " than a formula may hold.");
        }
        row.isotopologue += t.element + std::to_string(count);
        if (tracers.size() == 1) {
            row.position = count;
            row.isotopologue = std::to_string(count);  // one tracer's position, as the batch reads it
            if (molecules.tandem) {
                const int shift = static_cast<int>(count);
                row.isotopologue = TandemPositionText(shift, shift);
                row.position.reset();
            }
        }
    }
    return row;
}

}  // namespace

bool IsIsoCorrectoRMeasurements(std::string_view text) { return CsvFirstHeaderField(text) == kMeasurementsFirstColumn; }

std::string LongMeasurementsName(const std::string& fileName) { return fileName + " (read one value a line)"; }

LongMeasurements LongMeasurementsText(std::string_view text, const std::string& fileName,
                                      const MeasuredMolecules& molecules, const std::vector<Tracer>& tracers)
{
    const CsvTable table = ReadCsvTable(text, fileName);
    std::vector<RowName> rows;
    std::map<std::string, std::size_t, std::less<>> lineOf;  // row name -> its line
    for (const CsvLine& line : table.records) {
        RowName row = readRowName(table, line, tracers, molecules);
        if (molecules.known && !holds(molecules.names, row.molecule))
            throw CalculationError(table.place(line, 0) + ": the molecule " + QuotedExcerpt(row.molecule)
                                   + " is not in the molecules file.");
        const auto [found, added] = lineOf.emplace(row.molecule + '\t' + row.isotopologue, line.lineNumber);
        if (!added)
            throw CalculationError(table.place(line, 0) + ": " + QuotedExcerpt(table.field(line, 0))
                                   + " gives the isotopologue of line " + std::to_string(found->second)
                                   + " again.");
        // No record is skipped, so rows[r] belongs to table.records[r]; the loops below rely on
        // that shared index.
        rows.push_back(std::move(row));
    }

    // samples takes the whole header, first field included, so that a column number in places is
    // also the index into it.
    LongMeasurements result{"sample\tmetabolite\tisotopologue\tarea\n", fileName, table.header.fields, {}};
    std::string& out = result.text;
    std::map<std::string_view, std::size_t> samples;  // column by name
    for (std::size_t column = 1; column < table.header.fields.size(); ++column) {
        const std::string sample = TsvField(table.header.fields[column]);
        if (sample.empty())
            continue;
        if (const auto [other, added] = samples.emplace(table.header.fields[column], column); !added)
            throw CalculationError(table.place(table.header, column) + ": the sample " + QuotedExcerpt(sample)
                                   + " is also column " + std::to_string(other->second + 1) + ".");
        // A molecule of no value in the sample was not measured there at all.
        std::set<std::string_view> measured;
        // Collected before any line is written, because a blank is treated by what the molecule's
        // other rows hold: if Glu_0 has a value and Glu_1 is blank, Glu_1 gets a line with an
        // empty area; if both are blank, neither gets a line.
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (!IsMissingValue(table.field(table.records[r], column)))
                measured.insert(rows[r].molecule);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const CsvLine& line = table.records[r];
            const std::string& value = table.field(line, column);
            if (IsMissingValue(value)) {
                // Not measured: the batch leaves the position out of the fit, with a note.
                if (measured.count(rows[r].molecule) != 0) {
                    out += sample + '\t' + TsvField(rows[r].molecule) + '\t' + rows[r].isotopologue + "\t\n";
                    // A line without a value needs its entry too, or each later line of the text
                    // would be mapped to the wrong cell.
                    result.places.emplace_back(line.lineNumber, column);
                }
                continue;
            }
            // The table's own separator goes first; a value that cannot be read with it is tried
            // with a decimal point before it is refused.
            std::optional<double> number = TextToNumber(value, table.decimalSeparator);
            if (!number)
                number = TextToNumber(value, '.');
            if (!number)
                throw CalculationError(table.place(line, column) + ": " + NotANumberReason(value, table.decimalSeparator));
            out += sample + '\t' + TsvField(rows[r].molecule) + '\t' + rows[r].isotopologue + '\t'
                   + RoundTripNumberText(*number) + '\n';
            result.places.emplace_back(line.lineNumber, column);
        }
    }
    return result;
}

std::string FilePlaces(const std::string& message, const LongMeasurements& measurements)
{
    const std::string mark = LongMeasurementsName(measurements.fileName) + ", line";
    std::string text;
    std::size_t from = 0;
    for (std::size_t at = message.find(mark); at != std::string::npos; at = message.find(mark, from)) {
        text += message.substr(from, at - from);
        std::size_t p = at + mark.size();
        const bool several = message.compare(p, 2, "s ") == 0;
        // Skips "s " or the single blank after the mark. The cap matters when the message ends
        // right there, as compare throws for a start beyond the end.
        p = std::min(p + (several ? 2 : 1), message.size());
        const auto readNumber = [&](std::size_t& value) {
            const auto [stop, error] = std::from_chars(message.data() + p, message.data() + message.size(), value);
            const bool read = error == std::errc() && value >= kLongFirstValueLine
                              && value - kLongFirstValueLine < measurements.places.size();
            p = static_cast<std::size_t>(stop - message.data());
            return read;
        };
        std::size_t first = 0;
        std::size_t last = 0;
        bool read = readNumber(first);
        last = first;
        if (read && several) {
            read = message.compare(p, 4, " to ") == 0;
            if (read) {
                p += 4;
                read = readNumber(last);
            }
        }
        if (!read) {  // not one of the batch's places: left as it is
            text += message.substr(at, mark.size());
            // Resuming right after the mark moves the search forward, so the loop ends, and the
            // rest of the place is copied with the text that follows.
            from = at + mark.size();
            continue;
        }
        // A column of the long table is the file's sample column, said below.
        constexpr std::string_view kColumn = ", column ";
        if (message.compare(p, kColumn.size(), kColumn) == 0) {
            const std::size_t close = message.find(')', p);
            if (close != std::string::npos)
                p = close + 1;
        }
        const auto [firstLine, column] = measurements.places[first - kLongFirstValueLine];
        const std::size_t lastLine = measurements.places[last - kLongFirstValueLine].first;
        text += measurements.fileName + (firstLine == lastLine ? ", line " + std::to_string(firstLine)
                                                               : ", lines " + std::to_string(firstLine) + " to "
                                                                     + std::to_string(lastLine))
                + ", column " + std::to_string(column + 1) + " (" + InputExcerpt(measurements.samples[column]) + ")";
        from = p;
    }
    return text + message.substr(from);
}
