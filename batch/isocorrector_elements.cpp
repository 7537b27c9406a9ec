/*
 * Reads a table of elements whose isotopes are given as abundance and mass shift, and rewrites it
 * as the text ParseIsotopeTable takes. ReadElementsFile must come first: it checks the rows, keeps
 * the rewritten lines and collects the tracers the table offers. UseElementsTracers then picks the
 * tracers of a run, adds for each a line of a made-up element standing for labelled atoms, parses
 * the joined text again and puts the chosen tracers into the model.
 */
#include "isocorrector_elements.h"

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"
#include "percent_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr char kIsotopeSeparator = '/';
constexpr char kShiftSeparator = '_';
constexpr int kPurityDecimals = 2;
// How far an element's abundances may add up from 1: rounded to four
// decimals, as tables write them, they stay far closer.
constexpr double kAbundanceSumTolerance = 1e-3;
// Far beyond any isotope's shift from its element's lightest.
constexpr int kMaxMassShift = 100;
// Symbols a label line may take, the first not an element of the file.
constexpr std::string_view kLabelSymbols[] = {"X", "Y", "Z", "W", "V", "Xa", "Xb", "Xc"};

// A number as a table of separator writes it: its decimal mark, or '.'.
std::optional<double> tableNumber(const CsvTable& table, std::string_view text)
{
    // A semicolon table may thus hold 0,0107 as well as 0.0107; in a comma table both tries use
    // '.'.
    if (std::optional<double> value = TextToNumber(text, table.decimalSeparator))
        return value;
    return TextToNumber(text, '.');
}

// The whole text has to be digits with at most a leading minus: "1.5" stops at the point and "+1"
// at the sign, so both give nullopt, as does a number too large for int. Negative numbers pass, so
// callers check the range.
std::optional<int> wholeNumber(std::string_view text)
{
    int value = 0;
    const char* last = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), last, value);
    if (text.empty() || error != std::errc() || stop != last)
        return std::nullopt;
    return value;
}

// Returns the isotopes as (shift, abundance), sorted by shift and without repeated shifts. Callers
// rely on this order to find the heaviest isotope at the back.
std::vector<std::pair<int, double>> readIsotopes(const CsvTable& table, const CsvLine& line, std::size_t column)
{
    const std::string& field = table.field(line, column);
    const auto fail = [&](const std::string& why) -> CalculationError {
        return CalculationError(table.place(line, column) + ": " + why + " Isotopes are written abundance_shift, "
                                "separated by \"/\": 0.0107_1/0.9893_0.");
    };
    std::vector<std::pair<int, double>> isotopes;
    if (field.empty())
        throw fail("the element has no isotope.");
    std::size_t start = 0;
    // For "0.0107_1/0.9893_0" (17 characters) the pieces end at 8 and 17, and start goes 0, 9, 18,
    // which ends the loop. With <= a trailing "/" still yields an empty last piece, which is
    // refused for lacking "_" instead of being ignored.
    while (start <= field.size()) {
        const std::size_t end = std::min(field.find(kIsotopeSeparator, start), field.size());
        const std::string_view isotope = TrimBlanks(std::string_view(field).substr(start, end - start));
        const std::size_t mark = isotope.rfind(kShiftSeparator);
        if (mark == std::string_view::npos)
            throw fail(QuotedExcerpt(isotope) + " is not an abundance and a mass shift joined by \"_\".");
        const std::optional<double> abundance = tableNumber(table, TrimBlanks(isotope.substr(0, mark)));
        const std::optional<int> shift = wholeNumber(TrimBlanks(isotope.substr(mark + 1)));
        if (!abundance || *abundance < 0 || *abundance > 1)
            throw fail("the abundance of " + QuotedExcerpt(isotope) + " is not a number from 0 to 1.");
        if (!shift || *shift < 0 || *shift > kMaxMassShift)
            throw fail("the mass shift of " + QuotedExcerpt(isotope) + " is not a whole number from 0 to "
                       + std::to_string(kMaxMassShift) + ".");
        // A repeated shift would put the same mass twice in the element's table line.
        const bool twice = std::any_of(isotopes.begin(), isotopes.end(),
                                       [&](const std::pair<int, double>& other) { return other.first == *shift; });
        if (twice)
            throw fail("the mass shift " + std::to_string(*shift) + " is given twice.");
        isotopes.emplace_back(*shift, *abundance);
        start = end + 1;
    }
    double sum = 0;
    for (const auto& isotope : isotopes)
        sum += isotope.second;
    // Abundances adding up to 0.9995 pass and are kept as written, not rescaled; 0.998 fails.
    if (std::abs(sum - 1) > kAbundanceSumTolerance)
        throw fail("the abundances add up to " + RoundTripNumberText(sum) + ", not 1.");
    std::sort(isotopes.begin(), isotopes.end());
    return isotopes;
}

// One table line: symbol, then mass and abundance of each isotope.
std::string tableLine(const std::string& symbol, const std::vector<std::pair<int, double>>& isotopes)
{
    // The masses are whole numbers that keep the isotopes' distances, not real masses. With B for
    // kShiftBaseMass, carbon becomes C,B,0.9893,B+1,0.0107.
    std::string line = symbol;
    for (const auto& [shift, abundance] : isotopes)
        line += "," + std::to_string(kShiftBaseMass + shift) + "," + RoundTripNumberText(abundance);
    return line + "\n";
}

}  // namespace

// Looks at the first header field before reading the whole table, so other files are mostly turned
// down early. A table that cannot be read counts as not being an elements file, and no error
// leaves here.
bool IsElementsFile(std::string_view text)
{
    if (CsvFirstHeaderField(text) != kElementsFirstColumn)
        return false;
    try {
        return ReadCsvTable(text, "").findColumn(kIsotopesColumn).has_value();
    } catch (const CalculationError&) {
        return false;
    }
}

ElementsFile ReadElementsFile(std::string_view text, const std::string& fileName)
{
    const CsvTable table = ReadCsvTable(text, fileName);
    // All four columns must be in the header, even if no element has a tracer; the shift and
    // purity fields themselves may be empty.
    const std::size_t elementColumn = table.column(kElementsFirstColumn);
    const std::size_t isotopesColumn = table.column(kIsotopesColumn);
    const std::size_t shiftColumn = table.column(kTracerShiftColumn);
    const std::size_t purityColumn = table.column(kTracerPurityColumn);

    ElementsFile file;
    file.fileName = fileName;
    std::string tableText;
    std::vector<std::string> symbols;
    for (const CsvLine& line : table.records) {
        const std::string& element = table.field(line, elementColumn);
        // The size is tested before element[1] is read, so a one-letter symbol is not indexed past
        // its end.
        const bool symbolShape = !element.empty() && element.size() <= 2 && element[0] >= 'A' && element[0] <= 'Z'
                                 && (element.size() == 1 || (element[1] >= 'a' && element[1] <= 'z'));
        if (!symbolShape)
            throw CalculationError(table.place(line, elementColumn) + ": " + QuotedExcerpt(element)
                                   + " is not an element symbol (a capital letter and at most one lower-case one).");
        if (std::find(symbols.begin(), symbols.end(), element) != symbols.end())
            throw CalculationError(table.place(line, elementColumn) + ": the element " + element
                                   + " is given twice.");
        symbols.push_back(element);
        const std::vector<std::pair<int, double>> isotopes = readIsotopes(table, line, isotopesColumn);
        // Added before the tracer fields are looked at, since an element without a tracer belongs
        // in the table too.
        tableText += tableLine(element, isotopes);

        const std::string& shiftText = table.field(line, shiftColumn);
        // Without a tracer shift the purity field of the line is not read.
        if (shiftText.empty())
            continue;
        const std::optional<int> shift = wholeNumber(shiftText);
        // The shift must be one the element lists and above 0: with 0.0107_1/0.9893_0 only 1 is
        // accepted.
        const bool isotope = shift && std::any_of(isotopes.begin(), isotopes.end(), [&](const auto& i) {
                                 return i.first == *shift && i.first > 0;
                             });
        if (!isotope)
            throw CalculationError(table.place(line, shiftColumn) + ": " + QuotedExcerpt(shiftText)
                                   + " is not the mass shift of one of " + element + "'s heavier isotopes.");
        // The isotopes are sorted, so back() is the heaviest. For 0.9976_0/0.0004_1/0.002_2 a
        // tracer shift of 1 is refused and 2 accepted.
        if (*shift != isotopes.back().first)
            throw CalculationError(table.place(line, shiftColumn) + ": the tracer isotope of " + element
                                   + " (mass shift " + shiftText + ") is not its heaviest (mass shift "
                                   + std::to_string(isotopes.back().first)
                                   + "): a tracer is modelled as its element's heaviest isotope.");
        // Purity starts as 1 and not given, which the report of UseElementsTracers tells apart
        // from a written 1.
        ElementsTracer tracer{element, *shift, 1, false, isotopes};
        const std::string& purityText = table.field(line, purityColumn);
        if (!purityText.empty()) {
            const std::optional<double> purity = tableNumber(table, purityText);
            // Written as !(purity > 0) so that a NaN is refused as well.
            if (!purity || !(*purity > 0) || *purity > 1)
                throw CalculationError(table.place(line, purityColumn) + ": " + QuotedExcerpt(purityText)
                                       + " is not a purity above 0 and at most 1.");
            tracer.purity = *purity;
            tracer.purityGiven = true;
        }
        file.tracers.push_back(std::move(tracer));
    }
    // The text is kept beside the parsed table because UseElementsTracers parses it again with the
    // label lines added.
    file.tableLines = tableText;
    file.table = ParseIsotopeTable(tableText, fileName);
    return file;
}

// Returns the report's line on the tracers. file and model are changed only after the loop, so a
// CalculationError thrown on the way leaves both as they were.
std::string UseElementsTracers(ElementsFile& file, const std::vector<std::string>& elements, CorrectionModel& model)
{
    if (model.resolution)
        throw CalculationError(file.fileName + " gives mass shifts, not masses: high resolution needs an isotope "
                               "table of exact masses. Correct at low resolution, or with --resolution ultra.");
    std::vector<std::string> used;
    // Symbols of the table count as taken, so a label cannot share a name with an element. If the
    // file lists Y, two tracers without symbols of their own get X and Z.
    for (const ElementRow& row : file.table.ElementInfo)
        used.push_back(row.symbol);
    std::vector<Tracer> tracers;
    std::string text;
    std::string report = "Tracers from " + file.fileName + ":";
    for (const std::string& element : elements) {
        const auto found = std::find_if(file.tracers.begin(), file.tracers.end(),
                                        [&](const ElementsTracer& t) { return t.element == element; });
        if (found == file.tracers.end())
            throw CalculationError(file.fileName + " gives no tracer isotope for " + element
                                   + ": its column \"" + std::string(kTracerShiftColumn) + "\" is empty there.");
        // The label symbol the run gives the element, else the first that is free.
        const auto free = [&](std::string_view s) { return std::find(used.begin(), used.end(), s) == used.end(); };
        // The run's symbol is passed over when it is already taken, and the first free one is used
        // instead. This reads model.tracers, which therefore must not be replaced before the loop
        // ends.
        const auto asked = std::find_if(model.tracers.begin(), model.tracers.end(),
                                        [&](const Tracer& t) { return t.element == element && free(t.labelSymbol); });
        const auto first = std::find_if(std::begin(kLabelSymbols), std::end(kLabelSymbols), free);
        if (asked == model.tracers.end() && first == std::end(kLabelSymbols))
            throw CalculationError(file.fileName + " uses every symbol a label can be written as.");
        const std::string symbol = asked != model.tracers.end() ? asked->labelSymbol : std::string(*first);
        // Marks the symbol as taken for the tracers that follow.
        used.push_back(symbol);

        // A purity set for the run overrides the file's, for every tracer chosen.
        const double purity = model.tracerOptions.purity.value_or(found->purity);
        // The sum of the abundances of all isotopes but the tracer, by which the impurity is
        // shared out below.
        double others = 0;
        for (const auto& [shift, abundance] : found->isotopes)
            others += shift == found->massShift ? 0 : abundance;
        // The tracer isotope gets the purity, and the others split the rest in proportion to their
        // natural abundances. With 0.6_0/0.2_1/0.2_2, tracer shift 2 and purity 0.9, others is
        // 0.8: shift 0 gets 0.1 * 0.6 / 0.8 = 0.075 and shift 1 gets 0.025, adding up to 1 with
        // the 0.9. If the others have no abundance they get 0, which avoids dividing by 0.
        std::vector<std::pair<int, double>> label;
        for (const auto& [shift, abundance] : found->isotopes) {
            if (shift == found->massShift)
                label.emplace_back(shift, purity);
            else
                label.emplace_back(shift, others > 0 ? (1 - purity) * abundance / others : 0);
        }
        text += tableLine(symbol, label);
        tracers.push_back({element, symbol});

        report += " " + element + " (mass shift +" + std::to_string(found->massShift) + "), purity "
                  + FixedPercentText(purity, kPurityDecimals) + " %";
        // The run's purity is tested first, as it applies whether or not the file gave one.
        if (model.tracerOptions.purity)
            report += " (--tracer-purity)";
        else if (!found->purityGiven)
            report += " (none given)";
        report += ";";
    }
    // Turns the last tracer's ";" into the full stop; with no elements it replaces the colon after
    // the file name.
    report.back() = '.';
    // The label lines follow the elements', as their numbers in messages do.
    file.table = ParseIsotopeTable(file.tableLines + text, file.fileName);
    // Replaces the run's tracers, so the model now names the label symbols that the new table
    // defines.
    model.tracers = tracers;
    return report;
}
