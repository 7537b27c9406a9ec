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

// The lengths of the design at one figure size.
struct ScaledLengths {
    double scale;
    double margin;
    double gap;
    double tickLength;
    int labelPixels;
    double labelHeight;
};

ScaledLengths scaledLengths(FigureSize size)
{
    const double scale = std::min(size.width / kDesignWidth, size.height / kDesignHeight);
    const int labelPixels = scaledPixels(kLabelPixels, scale);
    return {scale, kOuterMargin * scale, kGap * scale, kTickLength * scale, labelPixels, boxHeight(labelPixels)};
}

// A title wider than the figure is written smaller, so that it fits.
FigureText titleText(const std::string& title, FigureSize size, const ScaledLengths& lengths,
                     const TextWidth& textWidth)
{
    int titlePixels = scaledPixels(kTitlePixels, lengths.scale);
    const double titleRoom = size.width - 2 * lengths.margin;
    const double titleWidth = textWidth(title, titlePixels);
    if (titleWidth > titleRoom && titleRoom > 0)
        titlePixels = std::max(1, static_cast<int>(std::floor(titlePixels * titleRoom / titleWidth)));
    FigureText text{title, {lengths.margin, lengths.margin, titleRoom, boxHeight(titlePixels)}, titlePixels};
    text.bold = true;
    return text;
}

// The labels of the value axis, from its lowest value up, and the widest.
struct ValueLabels {
    std::vector<std::string> texts;
    double width = 0;
};

ValueLabels valueLabels(const ValueAxis& axis, int pixelSize, const TextWidth& textWidth)
{
    ValueLabels labels;
    for (int k = -axis.below; k <= axis.above; ++k) {
        labels.texts.push_back(NumberToText(k * axis.step, kDecimalMark));
        labels.width = std::max(labels.width, textWidth(labels.texts.back(), pixelSize));
    }
    return labels;
}

double widestSlotLabel(const FigureContent& content, const ShownSlots& shown, int pixelSize,
                       const TextWidth& textWidth)
{
    double widest = 0;
    for (std::size_t i = shown.first; i <= shown.last; ++i)
        widest = std::max(widest, textWidth(content.slots[i].label, pixelSize));
    return widest;
}

// How the slots are labeled: every one, or every few where the labels do not
// fit side by side; every one's labels are turned where they do not fit.
struct SlotLabels {
    bool everySlot;
    bool turned;
    double textWidth;  // the widest label at the label font's size
    double room;       // what a label takes beside the next one
    double rightRoom;  // what the labels need right of the last slot's centre
    int pixelSize;     // of the labels, smaller where turned ones would take too much room
    double width;      // the widest label at pixelSize
    double depth;      // how far the labels reach below the ticks
};

// Turned labels are written smaller where they would take more than a share
// of the figure's height, or stand closer than their own height.
SlotLabels slotLabels(const FigureContent& content, const ShownSlots& shown, FigureSize size,
                      const ScaledLengths& lengths, double plotLeft, const TextWidth& textWidth)
{
    SlotLabels labels{};
    labels.textWidth = widestSlotLabel(content, shown, lengths.labelPixels, textWidth);
    const std::size_t slotCount = shown.last - shown.first + 1;
    // A stacked figure labels every slot; such labels are turned when they do
    // not fit side by side in the slots.
    labels.everySlot = content.arrangement == BarArrangement::Stacked || content.everySlotLabeled;
    labels.room = labels.textWidth + kLabelSpacing * lengths.labelPixels;
    labels.turned = labels.everySlot
                    && (size.width - lengths.margin - labels.textWidth / 2 - plotLeft) / static_cast<double>(slotCount)
                           < labels.room;
    // Room for half a label beyond the last slot's centre.
    labels.rightRoom = labels.turned ? lengths.labelHeight / 2 : labels.textWidth / 2;
    labels.pixelSize = lengths.labelPixels;
    labels.width = labels.textWidth;
    if (labels.turned) {
        const double plotRight = size.width - lengths.margin - labels.rightRoom;
        const double deepest = size.height * kLargestTurnedLabelShare;
        const double closest = (plotRight - plotLeft) / static_cast<double>(slotCount) / kTextBoxShare;
        const double shrink = std::min({1.0, deepest / labels.textWidth, closest / lengths.labelPixels});
        labels.pixelSize = std::max(1, static_cast<int>(std::floor(lengths.labelPixels * shrink)));
        labels.width = widestSlotLabel(content, shown, labels.pixelSize, textWidth);
    }
    labels.depth = labels.turned ? labels.width : lengths.labelHeight;
    return labels;
}

// The legend's entries and then its note, flowing from left on the row at top,
// a new row where an entry would pass the right margin; returns the legend's
// foot.
double layOutLegend(FigureLayout& layout, const FigureContent& content, double left, double top,
                    const ScaledLengths& lengths, const TextWidth& textWidth)
{
    const double right = layout.size.width - lengths.margin;
    const double labelHeight = lengths.labelHeight;
    const double swatchSide = lengths.labelPixels * kSwatchShare;
    const double swatchGap = kSwatchGap * lengths.scale;
    const double entryGap = kLegendEntryGap * lengths.scale;
    double legendX = left;
    double legendY = top;
    // The next legend text, entryWidth wide, starts on this row, or on a new
    // one when it would pass the right margin.
    const auto nextInLegend = [&](double entryWidth) {
        if (legendX > left && legendX + entryWidth > right) {
            legendX = left;
            legendY += labelHeight;
        }
    };
    for (std::size_t s = 0; s < content.series.size(); ++s) {
        if (!content.series[s].slotPens.empty())
            continue;
        const double nameWidth = textWidth(content.series[s].name, lengths.labelPixels);
        const double entryWidth = swatchSide + swatchGap + nameWidth;
        nextInLegend(entryWidth);
        LegendEntry entry{};
        entry.swatch = {legendX, legendY + (labelHeight - swatchSide) / 2, swatchSide, swatchSide};
        entry.text = {content.series[s].name, {legendX + swatchSide + swatchGap, legendY, nameWidth, labelHeight},
                      lengths.labelPixels, TextAlign::Left};
        entry.series = s;
        layout.legend.push_back(entry);
        legendX += entryWidth + entryGap;
    }
    if (!content.note.empty()) {
        // A note wider than a legend row is written smaller, so that it fits.
        int notePixels = lengths.labelPixels;
        double noteWidth = textWidth(content.note, notePixels);
        const double rowWidth = right - left;
        if (noteWidth > rowWidth && rowWidth > 0) {
            notePixels = std::max(1, static_cast<int>(std::floor(notePixels * rowWidth / noteWidth)));
            noteWidth = textWidth(content.note, notePixels);
        }
        nextInLegend(noteWidth);
        layout.note = {content.note, {legendX, legendY, noteWidth, labelHeight}, notePixels, TextAlign::Left};
    }
    return layout.legend.empty() && content.note.empty() ? legendY : legendY + labelHeight;
}

// The plot's edges as they were worked out, which the axes are drawn on.
struct PlotEdges {
    double left;
    double top;
    double right;
    double bottom;
};

// The y of the value 0.
double zeroLine(const FigureLayout& layout)
{
    const ValueAxis& axis = layout.yAxis;
    return layout.plot.y + layout.plot.height * axis.above / (axis.below + axis.above);
}

// The axes, and the value axis' ticks and labels.
void layOutValueAxis(FigureLayout& layout, const PlotEdges& edges, const ValueLabels& labels,
                     const ScaledLengths& lengths)
{
    const ValueAxis& axis = layout.yAxis;
    const FigureRect& plot = layout.plot;
    const int intervals = axis.below + axis.above;
    const double zeroY = zeroLine(layout);
    layout.axes.push_back({edges.left, edges.top, edges.left, edges.bottom});
    layout.axes.push_back({edges.left, edges.bottom, edges.right, edges.bottom});
    if (axis.below > 0)
        layout.axes.push_back({edges.left, zeroY, edges.right, zeroY});
    const double labelHeight = lengths.labelHeight;
    for (int k = -axis.below; k <= axis.above; ++k) {
        const double y = plot.y + plot.height * (axis.above - k) / intervals;
        layout.ticks.push_back({edges.left - lengths.tickLength, y, edges.left, y});
        const double textRight = edges.left - lengths.tickLength - lengths.gap;
        layout.tickLabels.push_back({labels.texts[static_cast<std::size_t>(k + axis.below)],
                                     {textRight - labels.width, y - labelHeight / 2, labels.width, labelHeight},
                                     lengths.labelPixels, TextAlign::Right});
    }
}

double slotWidthOf(const FigureLayout& layout, const ShownSlots& shown)
{
    return layout.plot.width / static_cast<double>(shown.last - shown.first + 1);
}

double slotCentre(const FigureLayout& layout, const ShownSlots& shown, std::size_t slot)
{
    return layout.plot.x + slotWidthOf(layout, shown) * (static_cast<double>(slot - shown.first) + kSlotCentre);
}

// The slot axis' ticks at the plot's foot, and their labels: side by side, or
// turned about its box's centre so that the label's end meets the tick.
void layOutSlotAxis(FigureLayout& layout, const FigureContent& content, const ShownSlots& shown,
                    const SlotLabels& labels, double tickTop, const ScaledLengths& lengths)
{
    const int labelStep = labels.everySlot ? 1 : NiceLabelStep(slotWidthOf(layout, shown), labels.room);
    bool anyLabeled = false;
    for (std::size_t i = shown.first; i <= shown.last; ++i)
        anyLabeled = anyLabeled || isLabeled(content.slots[i].key, labelStep);
    const double tickLength = lengths.tickLength;
    for (std::size_t i = shown.first; i <= shown.last; ++i) {
        const double x = slotCentre(layout, shown, i);
        const bool labeled = anyLabeled ? isLabeled(content.slots[i].key, labelStep) : i == shown.first;
        layout.ticks.push_back({x, tickTop, x, tickTop + (labeled ? tickLength : kMinorTickLength * lengths.scale)});
        if (labeled && !labels.turned)
            layout.tickLabels.push_back(
                {content.slots[i].label,
                 {x - labels.textWidth / 2, tickTop + tickLength, labels.textWidth, lengths.labelHeight},
                 lengths.labelPixels});
        if (labeled && labels.turned) {
            const double centreY = tickTop + tickLength + labels.width / 2;
            const double height = boxHeight(labels.pixelSize);
            FigureText label{content.slots[i].label,
                             {x - labels.width / 2, centreY - height / 2, labels.width, height}, labels.pixelSize,
                             TextAlign::Right};
            label.vertical = true;
            layout.tickLabels.push_back(label);
        }
    }
}

void layOutAxisTitles(FigureLayout& layout, const FigureContent& content, const ScaledLengths& lengths)
{
    const FigureRect& plot = layout.plot;
    const double labelHeight = lengths.labelHeight;
    layout.xTitle = {content.xTitle,
                     {plot.x, layout.size.height - lengths.margin - labelHeight, plot.width, labelHeight},
                     lengths.labelPixels};
    layout.yTitle = {content.yTitle,
                     {lengths.margin + labelHeight / 2 - plot.height / 2, plot.y + plot.height / 2 - labelHeight / 2,
                      plot.height, labelHeight},
                     lengths.labelPixels};
    layout.yTitle.vertical = true;
}

// Where the bars of one slot stand: its centre and width, and the value
// scale.
struct SlotFrame {
    std::size_t slot;
    double centre;
    double width;
    double zeroY;
    double span;  // of the value axis, which the plot's height shows
};

double valueY(const FigureLayout& layout, const SlotFrame& frame, double value)
{
    return frame.zeroY - value / frame.span * layout.plot.height;
}

// The slot's bars stacked from 0 up, each value above 0 at least thinnest
// high; the tallest gives up what the thin ones gain.
void layOutStack(FigureLayout& layout, const FigureContent& content, const SlotFrame& frame, double thinnest)
{
    const std::size_t i = frame.slot;
    const double barWidth = frame.width * kStackedBarShare;
    std::vector<double> heights;
    std::size_t tallest = 0;
    double gained = 0;
    for (std::size_t s = 0; s < content.series.size(); ++s) {
        const double exact = content.series[s].values[i] / frame.span * layout.plot.height;
        heights.push_back(exact > 0 ? std::max(exact, thinnest) : 0);
        gained += heights.back() - exact;
        if (heights[s] > heights[tallest])
            tallest = s;
    }
    heights[tallest] -= gained;
    double top = frame.zeroY;
    for (std::size_t s = 0; s < content.series.size(); ++s) {
        if (heights[s] <= 0)
            continue;
        top -= heights[s];
        layout.bars.push_back({{frame.centre - barWidth / 2, top, barWidth, heights[s]}, s, i,
                               content.series[s].values[i], barPen(content.series[s], i)});
    }
}

// The error bar and the points of series s over its bar in the slot, centred
// at barCentre.
void layOutBarMarks(FigureLayout& layout, const FigureSeries& series, std::size_t s, const SlotFrame& frame,
                    double barCentre, double barWidth, double scale)
{
    const std::size_t i = frame.slot;
    const double v = series.values[i];
    if (i < series.errors.size() && series.errors[i] && *series.errors[i] > 0) {
        const double capHalf = barWidth * kErrorCapShare / 2;
        const double low = valueY(layout, frame, errorFoot(v, *series.errors[i]));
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
    for (std::size_t p = 0; p < points.size(); ++p) {
        const double x = points.size() == 1
                             ? barCentre
                             : barCentre - spread / 2
                                   + spread * static_cast<double>(p) / static_cast<double>(points.size() - 1);
        layout.points.push_back({x, valueY(layout, frame, points[p]), kPointRadius * scale, s, i, points[p]});
    }
}

// The bars of one slot side by side, in the order of the series, centred on the slot.
void layOutSideBySide(FigureLayout& layout, const FigureContent& content, const SlotFrame& frame, double scale)
{
    const std::size_t i = frame.slot;
    const double groupWidth = frame.width * kBarGroupShare;
    const double barWidth = groupWidth / static_cast<double>(std::max<std::size_t>(1, content.series.size()));
    const double groupLeft = frame.centre - groupWidth / 2;
    for (std::size_t s = 0; s < content.series.size(); ++s) {
        const FigureSeries& series = content.series[s];
        const double v = series.values[i];
        if (v == 0)
            continue;
        const double height = std::abs(v) / frame.span * layout.plot.height;
        const double left = groupLeft + barWidth * static_cast<double>(s);
        layout.bars.push_back({{left, v > 0 ? frame.zeroY - height : frame.zeroY, barWidth, height}, s, i, v,
                               barPen(series, i)});
        layOutBarMarks(layout, series, s, frame, left + barWidth / 2, barWidth, scale);
    }
}

void layOutBars(FigureLayout& layout, const FigureContent& content, const ShownSlots& shown, double scale)
{
    const double zeroY = zeroLine(layout);
    const double span = layout.yAxis.max - layout.yAxis.min;
    for (std::size_t i = shown.first; i <= shown.last; ++i) {
        const SlotFrame frame{i, slotCentre(layout, shown, i), slotWidthOf(layout, shown), zeroY, span};
        if (content.arrangement == BarArrangement::Stacked)
            layOutStack(layout, content, frame, kThinnestStackedBar * scale);
        else
            layOutSideBySide(layout, content, frame, scale);
    }
}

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
    const ScaledLengths lengths = scaledLengths(size);
    layout.strokeWidth = std::max(kSmallestStroke, kStrokeWidth * lengths.scale);
    layout.title = titleText(content.title, size, lengths, textWidth);

    const ValueLabels values = valueLabels(layout.yAxis, lengths.labelPixels, textWidth);
    PlotEdges edges{};
    edges.left = lengths.margin + lengths.labelHeight + lengths.gap + values.width + lengths.gap + lengths.tickLength;
    const SlotLabels slots = slotLabels(content, shown, size, lengths, edges.left, textWidth);
    edges.right = size.width - lengths.margin - slots.rightRoom;
    const double legendBottom = layOutLegend(layout, content, edges.left,
                                             layout.title.box.y + layout.title.box.height + lengths.gap, lengths,
                                             textWidth);
    // The top value's label is centred on the plot's top edge: half of it above.
    edges.top = legendBottom + lengths.gap + lengths.labelHeight / 2;
    edges.bottom = size.height - lengths.margin - lengths.labelHeight - lengths.gap - slots.depth - lengths.tickLength;
    if (!(edges.right - edges.left > 0 && edges.bottom - edges.top > 0))
        throw CalculationError("A figure of " + NumberToText(size.width, kDecimalMark) + " x "
                               + NumberToText(size.height, kDecimalMark)
                               + " pixels leaves no room for the plot beside its text; make it larger.");
    layout.plot = {edges.left, edges.top, edges.right - edges.left, edges.bottom - edges.top};

    layOutValueAxis(layout, edges, values, lengths);
    layOutSlotAxis(layout, content, shown, slots, edges.bottom, lengths);
    layOutAxisTitles(layout, content, lengths);
    layOutBars(layout, content, shown, lengths.scale);
    return layout;
}
