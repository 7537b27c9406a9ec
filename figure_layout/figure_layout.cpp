#include "figure_layout.h"

#include "calculation_error.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Lengths in pixels of the figure at its default size; every one scales with it.
constexpr double kDesignWidth = kDefaultFigureSize.width;
constexpr double kDesignHeight = kDefaultFigureSize.height;
constexpr double kOuterMargin = 24;
constexpr double kGap = 12;
constexpr double kTitlePixels = 42;  // 10 pt at 300 dpi
constexpr double kLabelPixels = 33;  // 8 pt at 300 dpi
constexpr double kStrokeWidth = 2.5;  // 0.6 pt at 300 dpi
constexpr double kSmallestStroke = 1;
constexpr double kTickLength = 12;
constexpr double kMinorTickLength = 7;
constexpr double kSwatchShare = 0.8;    // of the label font's size
constexpr double kSwatchGap = 10;
constexpr double kLegendEntryGap = 40;
constexpr double kLabelSpacing = 0.5;   // of the label font's size, between two x labels

constexpr double kTextBoxShare = 1.25;  // a text's box is this many times its font's size high
constexpr int kMaxValueIntervals = 6;
constexpr double kBarGroupShare = 0.7;  // of a slot, the bars of all series together
constexpr double kSlotCentre = 0.5;     // of a slot, from its left edge
constexpr double kStackedBarShare = 0.6;  // of a slot, a stacked bar
constexpr double kLargestTurnedLabelShare = 0.3;  // of the figure's height, the depth of turned labels
constexpr double kErrorCapShare = 0.4;  // of a bar's width, the cap of an error bar
constexpr double kPointRadius = 6;
constexpr double kPointSpreadShare = 0.6;  // of a bar's width, where its points are spread
constexpr char kDecimalMark = '.';

// A quotient this close above a whole number counts as that number: 0.3 / 0.1
// is 3.0000000000000004 in doubles and needs 3 intervals, not 4.
constexpr double kRatioTolerance = 1e-9;
constexpr double kSumTolerance = 1e-12;
constexpr int kLargestLabelStep = 1'000'000'000;
constexpr int kStepMantissas[] = {1, 2, 5};
constexpr int kDecade = 10;

// m * 10^exponent, divided when the exponent is negative so that 0.1 is the
// double nearest to a tenth.
double decadeStep(int mantissa, int exponent)
{
    return exponent >= 0 ? mantissa * std::pow(kDecade, exponent) : mantissa / std::pow(kDecade, -exponent);
}

// How many steps it takes to reach value (>= 0) from 0.
int intervalsToCover(double value, double step)
{
    if (value <= 0)
        return 0;
    int n = static_cast<int>(std::ceil(value / step - kRatioTolerance));
    while (n * step < value)
        ++n;
    return n;
}

int scaledPixels(double designPixels, double scale)
{
    return std::max(1, static_cast<int>(std::lround(designPixels * scale)));
}

double boxHeight(int pixelSize) { return pixelSize * kTextBoxShare; }

struct ShownSlots {
    std::size_t first;
    std::size_t last;
    double smallest;
    double largest;
};

// The lower end of an error bar: a value of 0 or more is a share that cannot
// be negative, so its bar ends at 0 at the lowest.
double errorFoot(double value, double error) { return value >= 0 ? std::max(0.0, value - error) : value - error; }

void checkFinite(double v, const FigureContent& content, const FigureSeries& series, std::size_t slot)
{
    if (!std::isfinite(v))
        throw CalculationError("The figure cannot show the value " + NumberToText(v, kDecimalMark) + " of "
                               + series.name + " at " + content.slots[slot].label + ".");
}

// The slots from the first to the last value other than 0, and the range that
// the y axis must cover: the values (their sums when stacked), the ends of the
// error bars and the points.
ShownSlots shownSlots(const FigureContent& content)
{
    const bool stacked = content.arrangement == BarArrangement::Stacked;
    std::optional<ShownSlots> shown;
    std::vector<double> stackTops(content.slots.size(), 0.0);
    const auto cover = [&](double v) {
        shown->smallest = std::min(shown->smallest, v);
        shown->largest = std::max(shown->largest, v);
    };
    for (const FigureSeries& series : content.series) {
        for (std::size_t i = 0; i < series.values.size(); ++i) {
            const double v = series.values[i];
            checkFinite(v, content, series, i);
            if (stacked && v < 0)
                throw CalculationError("A stacked figure cannot show the negative value " + NumberToText(v, kDecimalMark)
                                       + " of " + series.name + " at " + content.slots[i].label + ".");
            if (v == 0)
                continue;
            if (!shown)
                shown = ShownSlots{i, i, v, v};
            shown->first = std::min(shown->first, i);
            shown->last = std::max(shown->last, i);
            stackTops[i] += v;
            // Fractions that add up to 1 give 1.0000000000000002 as often as
            // 1; such a last bit must not cost the axis another interval.
            cover(stacked ? stackTops[i] * (1 - kSumTolerance) : v);
            if (i < series.errors.size() && series.errors[i]) {
                checkFinite(*series.errors[i], content, series, i);
                cover(errorFoot(v, *series.errors[i]));
                cover(v + *series.errors[i]);
            }
            if (i < series.points.size())
                for (const double p : series.points[i]) {
                    checkFinite(p, content, series, i);
                    cover(p);
                }
        }
    }
    if (!shown)
        throw CalculationError("The figure has no bar to draw: every value is 0.");
    return *shown;
}

PlotPen barPen(const FigureSeries& series, std::size_t slot)
{
    return series.slotPens.empty() ? series.pen : series.slotPens[slot];
}

bool isLabeled(int key, int step) { return ((key % step) + step) % step == 0; }

}  // namespace

ValueAxis NiceValueAxis(double smallest, double largest, int maxIntervals)
{
    const double low = std::min(smallest, 0.0);
    const double high = std::max(largest, 0.0);
    // One decade below the step that would split the span evenly: the first
    // candidates are too fine, so the loop ends at the finest that fits.
    int exponent = static_cast<int>(std::floor(std::log10((high - low) / maxIntervals))) - 1;
    for (;; ++exponent) {
        for (const int mantissa : kStepMantissas) {
            const double step = decadeStep(mantissa, exponent);
            const int below = intervalsToCover(-low, step);
            const int above = intervalsToCover(high, step);
            if (below + above <= maxIntervals)
                return {-below * step, above * step, step, below, above};
        }
    }
}

int NiceLabelStep(double slotWidth, double labelWidth)
{
    for (int decade = 1;; decade *= kDecade) {
        for (const int mantissa : kStepMantissas) {
            const int step = mantissa * decade;
            if (step * slotWidth >= labelWidth || step >= kLargestLabelStep)
                return step;
        }
    }
}

FigureLayout LayOutFigure(const FigureContent& content, FigureSize size, const TextWidth& textWidth)
{
    const ShownSlots shown = shownSlots(content);
    if (!std::isfinite(shown.largest - shown.smallest))
        throw CalculationError("The figure's values span too wide a range to draw.");

    FigureLayout layout{};
    layout.size = size;
    layout.yAxis = NiceValueAxis(shown.smallest, shown.largest, kMaxValueIntervals);
    const ValueAxis& axis = layout.yAxis;

    const double scale = std::min(size.width / kDesignWidth, size.height / kDesignHeight);
    const double margin = kOuterMargin * scale;
    const double gap = kGap * scale;
    const double tickLength = kTickLength * scale;
    const int labelPixels = scaledPixels(kLabelPixels, scale);
    const double labelHeight = boxHeight(labelPixels);
    layout.strokeWidth = std::max(kSmallestStroke, kStrokeWidth * scale);

    // A title wider than the figure is written smaller, so that it fits.
    int titlePixels = scaledPixels(kTitlePixels, scale);
    const double titleRoom = size.width - 2 * margin;
    const double titleWidth = textWidth(content.title, titlePixels);
    if (titleWidth > titleRoom && titleRoom > 0)
        titlePixels = std::max(1, static_cast<int>(std::floor(titlePixels * titleRoom / titleWidth)));
    layout.title = {content.title, {margin, margin, titleRoom, boxHeight(titlePixels)}, titlePixels};
    layout.title.bold = true;

    std::vector<std::string> valueTexts;
    double valueTextWidth = 0;
    for (int k = -axis.below; k <= axis.above; ++k) {
        valueTexts.push_back(NumberToText(k * axis.step, kDecimalMark));
        valueTextWidth = std::max(valueTextWidth, textWidth(valueTexts.back(), labelPixels));
    }
    double slotTextWidth = 0;
    for (std::size_t i = shown.first; i <= shown.last; ++i)
        slotTextWidth = std::max(slotTextWidth, textWidth(content.slots[i].label, labelPixels));

    const double plotLeft = margin + labelHeight + gap + valueTextWidth + gap + tickLength;
    const std::size_t slotCount = shown.last - shown.first + 1;
    const bool stacked = content.arrangement == BarArrangement::Stacked;
    // A stacked figure labels every slot; such labels are turned when they do
    // not fit side by side in the slots.
    const bool everySlot = stacked || content.everySlotLabeled;
    const double labelRoom = slotTextWidth + kLabelSpacing * labelPixels;
    const bool turnLabels =
        everySlot && (size.width - margin - slotTextWidth / 2 - plotLeft) / static_cast<double>(slotCount) < labelRoom;
    // Room for half a label beyond the last slot's centre.
    const double plotRight = size.width - margin - (turnLabels ? labelHeight / 2 : slotTextWidth / 2);
    // Turned labels are written smaller where they would take more than a
    // share of the figure's height, or stand closer than their own height.
    int slotPixels = labelPixels;
    double slotLabelWidth = slotTextWidth;
    if (turnLabels) {
        const double deepest = size.height * kLargestTurnedLabelShare;
        const double closest = (plotRight - plotLeft) / static_cast<double>(slotCount) / kTextBoxShare;
        const double shrink = std::min({1.0, deepest / slotTextWidth, closest / labelPixels});
        slotPixels = std::max(1, static_cast<int>(std::floor(labelPixels * shrink)));
        slotLabelWidth = 0;
        for (std::size_t i = shown.first; i <= shown.last; ++i)
            slotLabelWidth = std::max(slotLabelWidth, textWidth(content.slots[i].label, slotPixels));
    }
    const double slotLabelDepth = turnLabels ? slotLabelWidth : labelHeight;

    // The legend flows from the plot's left edge, a new row where an entry
    // would pass the right margin.
    const double swatchSide = labelPixels * kSwatchShare;
    const double swatchGap = kSwatchGap * scale;
    const double entryGap = kLegendEntryGap * scale;
    double legendX = plotLeft;
    double legendY = layout.title.box.y + layout.title.box.height + gap;
    // The next legend text, entryWidth wide, starts on this row, or on a new
    // one when it would pass the right margin.
    const auto nextInLegend = [&](double entryWidth) {
        if (legendX > plotLeft && legendX + entryWidth > size.width - margin) {
            legendX = plotLeft;
            legendY += labelHeight;
        }
    };
    for (std::size_t s = 0; s < content.series.size(); ++s) {
        if (!content.series[s].slotPens.empty())
            continue;
        const double nameWidth = textWidth(content.series[s].name, labelPixels);
        const double entryWidth = swatchSide + swatchGap + nameWidth;
        nextInLegend(entryWidth);
        LegendEntry entry{};
        entry.swatch = {legendX, legendY + (labelHeight - swatchSide) / 2, swatchSide, swatchSide};
        entry.text = {content.series[s].name, {legendX + swatchSide + swatchGap, legendY, nameWidth, labelHeight},
                      labelPixels, TextAlign::Left};
        entry.series = s;
        layout.legend.push_back(entry);
        legendX += entryWidth + entryGap;
    }
    if (!content.note.empty()) {
        // A note wider than a legend row is written smaller, so that it fits.
        int notePixels = labelPixels;
        double noteWidth = textWidth(content.note, notePixels);
        const double rowWidth = size.width - margin - plotLeft;
        if (noteWidth > rowWidth && rowWidth > 0) {
            notePixels = std::max(1, static_cast<int>(std::floor(notePixels * rowWidth / noteWidth)));
            noteWidth = textWidth(content.note, notePixels);
        }
        nextInLegend(noteWidth);
        layout.note = {content.note, {legendX, legendY, noteWidth, labelHeight}, notePixels, TextAlign::Left};
    }
    const double legendBottom = layout.legend.empty() && content.note.empty() ? legendY : legendY + labelHeight;

    // The top value's label is centred on the plot's top edge: half of it above.
    const double plotTop = legendBottom + gap + labelHeight / 2;
    const double plotBottom = size.height - margin - labelHeight - gap - slotLabelDepth - tickLength;
    if (!(plotRight - plotLeft > 0 && plotBottom - plotTop > 0))
        throw CalculationError("A figure of " + NumberToText(size.width, kDecimalMark) + " x "
                               + NumberToText(size.height, kDecimalMark)
                               + " pixels leaves no room for the plot beside its text; make it larger.");
    layout.plot = {plotLeft, plotTop, plotRight - plotLeft, plotBottom - plotTop};
    const FigureRect& plot = layout.plot;

    const int intervals = axis.below + axis.above;
    const double zeroY = plot.y + plot.height * axis.above / intervals;
    layout.axes.push_back({plotLeft, plotTop, plotLeft, plotBottom});
    layout.axes.push_back({plotLeft, plotBottom, plotRight, plotBottom});
    if (axis.below > 0)
        layout.axes.push_back({plotLeft, zeroY, plotRight, zeroY});

    for (int k = -axis.below; k <= axis.above; ++k) {
        const double y = plot.y + plot.height * (axis.above - k) / intervals;
        layout.ticks.push_back({plotLeft - tickLength, y, plotLeft, y});
        const double textRight = plotLeft - tickLength - gap;
        layout.tickLabels.push_back({valueTexts[static_cast<std::size_t>(k + axis.below)],
                                     {textRight - valueTextWidth, y - labelHeight / 2, valueTextWidth, labelHeight},
                                     labelPixels, TextAlign::Right});
    }

    const double slotWidth = plot.width / static_cast<double>(slotCount);
    const int labelStep = everySlot ? 1 : NiceLabelStep(slotWidth, labelRoom);
    const double tickTop = plotBottom;
    bool anyLabeled = false;
    for (std::size_t i = shown.first; i <= shown.last; ++i)
        anyLabeled = anyLabeled || isLabeled(content.slots[i].key, labelStep);
    for (std::size_t i = shown.first; i <= shown.last; ++i) {
        const double x = plot.x + slotWidth * (static_cast<double>(i - shown.first) + kSlotCentre);
        const bool labeled = anyLabeled ? isLabeled(content.slots[i].key, labelStep) : i == shown.first;
        layout.ticks.push_back({x, tickTop, x, tickTop + (labeled ? tickLength : kMinorTickLength * scale)});
        if (labeled && !turnLabels)
            layout.tickLabels.push_back({content.slots[i].label,
                                         {x - slotTextWidth / 2, tickTop + tickLength, slotTextWidth, labelHeight},
                                         labelPixels});
        if (labeled && turnLabels) {
            // Turned about its box's centre, the label's end meets the tick.
            const double centreY = tickTop + tickLength + slotLabelWidth / 2;
            const double height = boxHeight(slotPixels);
            FigureText label{content.slots[i].label,
                             {x - slotLabelWidth / 2, centreY - height / 2, slotLabelWidth, height},
                             slotPixels, TextAlign::Right};
            label.vertical = true;
            layout.tickLabels.push_back(label);
        }
    }

    layout.xTitle = {content.xTitle, {plot.x, size.height - margin - labelHeight, plot.width, labelHeight},
                     labelPixels};
    layout.yTitle = {content.yTitle,
                     {margin + labelHeight / 2 - plot.height / 2, plot.y + plot.height / 2 - labelHeight / 2,
                      plot.height, labelHeight},
                     labelPixels};
    layout.yTitle.vertical = true;

    const double span = axis.max - axis.min;
    const auto yOf = [&](double v) { return zeroY - v / span * plot.height; };
    const double thinnest = kThinnestStackedBar * scale;
    for (std::size_t i = shown.first; i <= shown.last; ++i) {
        const double centre = plot.x + slotWidth * (static_cast<double>(i - shown.first) + kSlotCentre);
        if (stacked) {
            const double barWidth = slotWidth * kStackedBarShare;
            std::vector<double> heights;
            std::size_t tallest = 0;
            double gained = 0;
            for (std::size_t s = 0; s < content.series.size(); ++s) {
                const double exact = content.series[s].values[i] / span * plot.height;
                heights.push_back(exact > 0 ? std::max(exact, thinnest) : 0);
                gained += heights.back() - exact;
                if (heights[s] > heights[tallest])
                    tallest = s;
            }
            heights[tallest] -= gained;
            double top = zeroY;
            for (std::size_t s = 0; s < content.series.size(); ++s) {
                if (heights[s] <= 0)
                    continue;
                top -= heights[s];
                layout.bars.push_back({{centre - barWidth / 2, top, barWidth, heights[s]}, s, i,
                                       content.series[s].values[i], barPen(content.series[s], i)});
            }
            continue;
        }
        // The bars of one slot side by side, in the order of the series, centred on the slot.
        const double groupWidth = slotWidth * kBarGroupShare;
        const double barWidth = groupWidth / static_cast<double>(std::max<std::size_t>(1, content.series.size()));
        const double groupLeft = centre - groupWidth / 2;
        for (std::size_t s = 0; s < content.series.size(); ++s) {
            const FigureSeries& series = content.series[s];
            const double v = series.values[i];
            if (v == 0)
                continue;
            const double height = std::abs(v) / span * plot.height;
            const double left = groupLeft + barWidth * static_cast<double>(s);
            layout.bars.push_back({{left, v > 0 ? zeroY - height : zeroY, barWidth, height}, s, i, v, barPen(series, i)});
            const double barCentre = left + barWidth / 2;
            if (i < series.errors.size() && series.errors[i] && *series.errors[i] > 0) {
                const double capHalf = barWidth * kErrorCapShare / 2;
                const double low = yOf(errorFoot(v, *series.errors[i]));
                const double high = yOf(v + *series.errors[i]);
                layout.errorBars.push_back({{barCentre, low, barCentre, high},
                                            {barCentre - capHalf, low, barCentre + capHalf, low},
                                            {barCentre - capHalf, high, barCentre + capHalf, high},
                                            s,
                                            i});
            }
            if (i < series.points.size()) {
                // Spread evenly over the bar's middle, in the order given.
                const std::vector<double>& points = series.points[i];
                const double spread = barWidth * kPointSpreadShare;
                for (std::size_t p = 0; p < points.size(); ++p) {
                    const double x = points.size() == 1
                                         ? barCentre
                                         : barCentre - spread / 2
                                               + spread * static_cast<double>(p) / static_cast<double>(points.size() - 1);
                    layout.points.push_back({x, yOf(points[p]), kPointRadius * scale, s, i, points[p]});
                }
            }
        }
    }
    return layout;
}
