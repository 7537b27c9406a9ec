#include "ms_data.h"

#include "calculation_error.h"
#include "line_breaks.h"
#include "list_separators.h"
#include "number_text.h"
#include "precondition.h"
#include "scaled_values.h"

#include <algorithm>

namespace {

constexpr const char* kReportHeader = "% labeled species:";
constexpr const char* kTotalCaption = "total: ";
constexpr const char* kTotalUnit = "%";

// Columns before the first residual: native, native ratios, labeled.
constexpr int kNativeColumn = 0;
constexpr int kRatioColumn = 1;
constexpr int kLabeledColumn = 2;
constexpr int kLeadingColumns = 3;
// Residual columns k + 3 for k = 0 .. R - 1, and the unused column R + 3.
constexpr int kExtraColumns = kLeadingColumns + 1;

// The species walk ends at a diagonal cell at or below this percentage of the
// largest labeled value: at -0.01 when the values are in percent of it.
constexpr double kWalkThresholdPercent = -0.01;
constexpr double kPercent = 100;
constexpr int kPercentDecimals = 2;

// The diagonal cell of species k: its amount, the residual at position k of
// column k + 2 (the labeled column itself for k = 0).
double speciesAmount(const MsDataMatrix& matrix, int k)
{
    return matrix(k + kLabeledColumn, k);
}

// The caption of position j: "M", "M+1" ...
std::string peakCaption(int j)
{
    return j == 0 ? std::string("M") : "M+" + NumberToText(j, '.');
}

// Where the species walk stops, in the unit of the labeled column, so that the
// report does not depend on that unit: kWalkThresholdPercent of the largest
// labeled value at positions 0 .. R. largest / 100 first, so that a largest
// value of 100 gives exactly -0.01. With no labeled value above 0 the threshold
// is 0 or above and species 0, labeled(0) <= 0, already ends the walk: the report
// is the one without species lines, as a labeled column of zeros always gave.
double walkThreshold(const MsDataMatrix& matrix, std::int16_t R)
{
    double largest = matrix(kLabeledColumn, 0);
    for (int j = 1; j <= R; ++j)
        largest = std::max(largest, matrix(kLabeledColumn, j));
    return kWalkThresholdPercent * (largest / kPercent);
}

std::int16_t checkedRowCount(std::int16_t R)
{
    ISOTOPE_EXPECTS(R >= 0);
    return R;
}

}  // namespace

MsDataMatrix::MsDataMatrix(std::int16_t rowCount)
    : columnCount_(checkedRowCount(rowCount) + kExtraColumns),
      positionCount_(rowCount + 1),
      cells_(static_cast<std::size_t>(columnCount_) * static_cast<std::size_t>(positionCount_), 0.0)
{
}

std::size_t MsDataMatrix::index(int column, int position) const
{
    ISOTOPE_EXPECTS(column >= 0 && column < columnCount_ && position >= 0 && position < positionCount_);
    return static_cast<std::size_t>(column) * static_cast<std::size_t>(positionCount_)
           + static_cast<std::size_t>(position);
}

double MsDataMatrix::operator()(int column, int position) const
{
    return cells_[index(column, position)];
}

double& MsDataMatrix::operator()(int column, int position)
{
    return cells_[index(column, position)];
}

std::vector<double> ReadMsColumn(std::string_view text, std::int16_t R, char decimalSeparator,
                                 std::string_view columnName)
{
    std::vector<double> values(static_cast<std::size_t>(checkedRowCount(R)) + 1, 0.0);
    // A lone CR or LF stays inside its piece, which is then no number.
    const std::vector<std::string> pieces = SplitAtCrLf(text);
    for (std::size_t j = 0; j < values.size() && j < pieces.size(); ++j) {
        // A line that looks empty is one: it counts 0 like a missing line.
        if (TrimBlanks(pieces[j]).empty())
            continue;
        const auto value = TextToNumber(pieces[j], decimalSeparator);
        if (!value)
            throw CalculationError(std::string(columnName) + ", line " + std::to_string(j + 1) + " ("
                                   + peakCaption(static_cast<int>(j)) + "): "
                                   + NotANumberReason(pieces[j], decimalSeparator) + " Type a number (with '"
                                   + decimalSeparator + "' as the decimal separator) or leave the line empty for 0.");
        values[j] = *value;
    }
    return values;
}

MsDataMatrix DeconvolveMsData(const std::vector<double>& native,
                              const std::vector<double>& labeled, std::int16_t R)
{
    const std::size_t positions = static_cast<std::size_t>(checkedRowCount(R)) + 1;
    ISOTOPE_EXPECTS(native.size() == positions && labeled.size() == positions);
    if (native[0] == 0)
        throw CalculationError(kPleaseEnterValues);

    MsDataMatrix matrix(R);
    for (int j = 0; j <= R; ++j) {
        matrix(kNativeColumn, j) = native[static_cast<std::size_t>(j)];
        matrix(kRatioColumn, j) = matrix(kNativeColumn, j) / matrix(kNativeColumn, 0);
        matrix(kLabeledColumn, j) = labeled[static_cast<std::size_t>(j)];
    }
    // Pass k removes species k, the native pattern shifted up by k and scaled
    // to the residual at position k; position k itself comes out exactly 0
    // because the ratio at position 0 is exactly 1.
    for (int k = 0; k < R; ++k) {
        const double amount = speciesAmount(matrix, k);
        for (int j = k; j <= R; ++j) {
            const double shiftedPeak = amount * matrix(kRatioColumn, j - k);
            matrix(k + kLeadingColumns, j) = matrix(k + kLabeledColumn, j) - shiftedPeak;
        }
    }
    return matrix;
}

std::string FormatLabeledSpecies(const MsDataMatrix& matrix, std::int16_t R, char decimalSeparator)
{
    // K counts the species reported (0 .. K - 1); S sums the labeled
    // intensities at positions 1 .. K. The walk ends at K = R + 1 at the
    // latest: species R is the last one the matrix holds, and there is no
    // labeled position R + 1 to add to S.
    int K = 0;
    double S = 0;
    const double threshold = walkThreshold(matrix, R);
    while (K <= R && speciesAmount(matrix, K) > threshold) {
        ++K;
        if (K <= R)
            S += matrix(kLabeledColumn, K);
    }

    std::string text = kReportHeader;
    text += kCrLf;
    text += kCrLf;
    double T = 0;
    // With S = 0 no percentage exists: no species lines and a total of 0.
    if (S != 0) {
        for (int i = 0; i < K; ++i) {
            const double p = speciesAmount(matrix, i) / S * kPercent;
            text += NumberToText(i, decimalSeparator);
            text += kSpeciesSeparator;
            text += NumberToText(RoundHalfEven(p, kPercentDecimals), decimalSeparator);
            text += kCrLf;
            T = p + T;
        }
    }
    text += kCrLf;
    text += kTotalCaption;
    text += NumberToText(RoundHalfEven(T, kPercentDecimals), decimalSeparator);
    text += kTotalUnit;
    return text;
}

MsDataResult CalculateFromMsDataTexts(std::string_view nativeText, std::string_view labeledText,
                                      std::int16_t R, char decimalSeparator, const MsColumnNames& names)
{
    const std::vector<double> native = ReadMsColumn(nativeText, R, decimalSeparator, names.native);
    const std::vector<double> labeled = ReadMsColumn(labeledText, R, decimalSeparator, names.labeled);
    if (native[0] == 0)
        throw CalculationError(kPleaseEnterValues);
    MsDataResult result;
    result.matrix = DeconvolveMsData(native, labeled, R);
    // The report is the same for the labeled column scaled by any power of
    // two; scaled near 1, none of its sums can leave the range of a double.
    const std::vector<double> scaled = ScaledByPowerOfTwo(labeled, MeasuredScaleExponent(labeled));
    result.report = FormatLabeledSpecies(DeconvolveMsData(native, scaled, R), R, decimalSeparator);
    return result;
}

std::string MsDescriptionText(int MsRowCount)
{
    std::string text = peakCaption(0);
    for (int j = 1; j <= MsRowCount; ++j) {
        text += kCrLf;
        text += peakCaption(j);
    }
    return text;
}

std::string MsZeroColumnText(int MsRowCount)
{
    std::string text = "0";
    for (int i = 0; i < MsRowCount; ++i) {
        text += kCrLf;
        text += "0";
    }
    return text;
}
