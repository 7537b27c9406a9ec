#pragma once

#include "user_messages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Labeling from MS data: measured intensities of the peaks M, M+1 ... M+R of a
// native and a labeled sample give the amount of each labeled species. Texts
// are the window's CR LF texts; the decimal separator is the caller's.

// The number of rows M+1 ... M+n of the MS data table.
inline constexpr std::int16_t kMsRowCount = 14;


// The working matrix, indexed (column, position): columns 0 .. R + 3,
// positions 0 .. R, every cell 0 when made. A default-made matrix is empty.
class MsDataMatrix {
public:
    MsDataMatrix() = default;
    // @pre rowCount >= 0 (checked: the program stops otherwise).
    explicit MsDataMatrix(std::int16_t rowCount);

    int columnCount() const { return columnCount_; }
    int positionCount() const { return positionCount_; }
    bool empty() const { return cells_.empty(); }

    // @pre the cell lies inside the matrix (checked: the program stops otherwise).
    double operator()(int column, int position) const;
    double& operator()(int column, int position);

private:
    std::size_t index(int column, int position) const;

    int columnCount_ = 0;
    int positionCount_ = 0;
    std::vector<double> cells_;
};

// What the messages call the two columns: the window's boxes, or the files
// they come from on the command line.
struct MsColumnNames {
    std::string native;
    std::string labeled;
};
inline const MsColumnNames kWindowMsColumnNames = {"The native column", "The labeled column"};

// One typed column as R + 1 values: the text is cut at CR LF pairs only, piece
// j gives position j; a missing piece, an empty one or one of blanks only reads
// 0, and pieces after piece R are ignored. Throws CalculationError naming
// columnName ("The native column"), the line and its peak ("line 4 (M+3)") for
// a piece up to R that is not a number, with the decimalSeparator to use.
// @pre R >= 0, as everywhere here (checked: the program stops otherwise).
std::vector<double> ReadMsColumn(std::string_view text, std::int16_t R, char decimalSeparator,
                                 std::string_view columnName);

// The matrix of the species peeling: column 0 native, 1 native / native(0),
// 2 labeled, k + 3 the labeled residual after species 0 .. k, R + 3 all 0.
// A native(0) of 0 throws CalculationError(kPleaseEnterValues).
// @pre both columns hold R + 1 values (checked: the program stops otherwise).
MsDataMatrix DeconvolveMsData(const std::vector<double>& native,
                              const std::vector<double>& labeled, std::int16_t R);

// The species report: "% labeled species:", an empty line, "i x: <TAB>p" per
// species, an empty line and "total: T%", percentages at 2 decimals (none when
// their base S is 0). The walk over the species stops at the first diagonal
// cell of -0.01 % of the largest labeled value or less (-0.01 when that value
// is 100; at once when no labeled value is above 0) and after species R at the
// latest, so scaling both columns by one factor gives the same report.
// @pre matrix made for this R (checked: a smaller one stops the program).
std::string FormatLabeledSpecies(const MsDataMatrix& matrix, std::int16_t R, char decimalSeparator);

struct MsDataResult {
    MsDataMatrix matrix;
    std::string report;
};

// The whole calculation from the two typed columns: both are read (a line that
// is not a number throws ReadMsColumn's CalculationError), then a native
// intensity of 0 at M throws CalculationError(kPleaseEnterValues); nothing is
// produced then. Otherwise the new matrix and its report, the report worked
// out on the labeled column scaled by a power of two near its largest value
// (MeasuredScaleExponent), so that intensities near the largest double give
// the report of the same intensities near 1.
MsDataResult CalculateFromMsDataTexts(std::string_view nativeText, std::string_view labeledText,
                                      std::int16_t R, char decimalSeparator,
                                      const MsColumnNames& names = kWindowMsColumnNames);

// The start texts of the MS data columns for rows M, M+1 ... M+MsRowCount, lines
// separated by CR LF with none after the last: "M", "M+1" ... and the column of
// as many "0" lines. MsRowCount 14 gives 15 lines each.
std::string MsDescriptionText(int MsRowCount);
std::string MsZeroColumnText(int MsRowCount);
