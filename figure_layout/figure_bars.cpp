/*
 * Turns the values of one slot into bars, error bars and points in the layout's coordinates and
 * appends them to the layout. Heights and positions come from the same scale, value / span * plot
 * height, measured from zeroY, with y growing downwards. Each mark also carries its series and
 * slot numbers.
 */
#include "figure_bars.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kBarGroupShare = 0.7;    // of a slot, the bars of all series together
constexpr double kStackedBarShare = 0.6;  // of a slot, a stacked bar
constexpr double kErrorCapShare = 0.4;    // of a bar's width, the cap of an error bar
constexpr double kPointRadius = 6;
constexpr double kPointSpreadShare = 0.6;  // of a bar's width, where its points are spread

// slotPens is either empty or has a pen for each slot that is drawn.
PlotPen barPen(const FigureSeries& series, std::size_t slot)
{
    return series.slotPens.empty() ? series.pen : series.slotPens[slot];
}

// With zeroY 500, span 2 and a plot height of 400, the value 1 lies at 300 and -0.5 at 600.
double valueY(const FigureLayout& layout, const SlotFrame& frame, double value)
{
    return frame.zeroY - value / frame.span * layout.plot.height;
}

// The error bar and the points of series s over its bar in the slot, centred
// at barCentre.
void layOutBarMarks(FigureLayout& layout, const FigureSeries& series, std::size_t s, const SlotFrame& frame,
                    double barCentre, double barWidth, double scale)
{
    const std::size_t i = frame.slot;
    const double v = series.values[i];
    // A series may have fewer errors than slots, or none for this slot; an error of 0 draws
    // nothing either.
    if (i < series.errors.size() && series.errors[i] && *series.errors[i] > 0) {
        const double capHalf = barWidth * kErrorCapShare / 2;
        const double low = valueY(layout, frame, ErrorBarFoot(v, *series.errors[i]));
        const double high = valueY(layout, frame, v + *series.errors[i]);
        layout.errorBars.push_back({{barCentre, low, barCentre, high},
                                    {barCentre - capHalf, low, barCentre + capHalf, low},
                                    {barCentre - capHalf, high, barCentre + capHalf, high},
                                    s,
                                    i});
    }
    if (i >= series.points.size())
        return;
    // Spread evenly over the bar's middle, in the order given.
    const std::vector<double>& points = series.points[i];
    const double spread = barWidth * kPointSpreadShare;
    // Three points on a bar 100 wide centred at 50 have a spread of 60 and stand at 20, 50 and 80.
    // A single point takes the centre, since the formula would divide by 0.
    for (std::size_t p = 0; p < points.size(); ++p) {
        const double x = points.size() == 1
                             ? barCentre
                             : barCentre - spread / 2
                                   + spread * static_cast<double>(p) / static_cast<double>(points.size() - 1);
        layout.points.push_back({x, valueY(layout, frame, points[p]), kPointRadius * scale, s, i, points[p]});
    }
}

}  // namespace

// (0.1, 0.3) gives 0, while (-0.1, 0.3) gives -0.4.
double ErrorBarFoot(double value, double error) { return value >= 0 ? std::max(0.0, value - error) : value - error; }

// Works in two passes, because what the tallest bar has to give up is known only after all heights
// are. Content must have at least one series.
void LayOutStack(FigureLayout& layout, const FigureContent& content, const SlotFrame& frame, double thinnest)
{
    const std::size_t i = frame.slot;
    const double barWidth = frame.width * kStackedBarShare;
    std::vector<double> heights;
    std::size_t tallest = 0;
    double gained = 0;
    for (std::size_t s = 0; s < content.series.size(); ++s) {
        const double exact = content.series[s].values[i] / frame.span * layout.plot.height;
        heights.push_back(exact > 0 ? std::max(exact, thinnest) : 0);
        // Sums what the drawn heights exceed the exact ones by. Exact heights 300, 99.5 and 0.5
        // with thinnest 2 become 300, 99.5 and 2, a gain of 1.5; the tallest then shrinks to 298.5
        // and the stack stays 400 high.
        gained += heights.back() - exact;
        if (heights[s] > heights[tallest])
            tallest = s;
    }
    heights[tallest] -= gained;
    double top = frame.zeroY;
    for (std::size_t s = 0; s < content.series.size(); ++s) {
        if (heights[s] <= 0)
            continue;
        // A rectangle is placed by its upper edge, so top moves up by the bar's height before the
        // bar is added.
        top -= heights[s];
        // The bar keeps the exact value beside its drawn height, which may have been adjusted.
        layout.bars.push_back({{frame.centre - barWidth / 2, top, barWidth, heights[s]}, s, i,
                               content.series[s].values[i], barPen(content.series[s], i)});
    }
}

void LayOutSideBySide(FigureLayout& layout, const FigureContent& content, const SlotFrame& frame, double scale)
{
    const std::size_t i = frame.slot;
    const double groupWidth = frame.width * kBarGroupShare;
    // The lower bound of 1 avoids a division by 0 when there is no series.
    const double barWidth = groupWidth / static_cast<double>(std::max<std::size_t>(1, content.series.size()));
    const double groupLeft = frame.centre - groupWidth / 2;
    for (std::size_t s = 0; s < content.series.size(); ++s) {
        const FigureSeries& series = content.series[s];
        const double v = series.values[i];
        if (v == 0)
            continue;
        const double height = std::abs(v) / frame.span * layout.plot.height;
        const double left = groupLeft + barWidth * static_cast<double>(s);
        // A rectangle's height is positive for either sign: a bar above 0 starts at its value and
        // reaches down to zeroY, one below 0 starts at zeroY and hangs from it.
        layout.bars.push_back({{left, v > 0 ? frame.zeroY - height : frame.zeroY, barWidth, height}, s, i, v,
                               barPen(series, i)});
        layOutBarMarks(layout, series, s, frame, left + barWidth / 2, barWidth, scale);
    }
}
