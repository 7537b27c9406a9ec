#include "figure_layout.h"

#include "calculation_error.h"
#include "figure_bars.h"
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
constexpr double kSlotCentre = 0.5;     // of a slot, from its left edge
constexpr double kLargestTurnedLabelShare = 0.3;  // of the figure's height, the depth of turned labels
constexpr char kDecimalMark = '.';

constexpr double kSumTolerance = 1e-12;
constexpr double kCellInset = 0.04;       // of a heat map cell's side, left empty on each side
constexpr double kCellLabelShare = 0.9;   // of a heat map cell's width, the most its label may take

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
                cover(ErrorBarFoot(v, *series.errors[i]));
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

void layOutBars(FigureLayout& layout, const FigureContent& content, const ShownSlots& shown, double scale)
{
    const double zeroY = zeroLine(layout);
    const double span = layout.yAxis.max - layout.yAxis.min;
    for (std::size_t i = shown.first; i <= shown.last; ++i) {
        const SlotFrame frame{i, slotCentre(layout, shown, i), slotWidthOf(layout, shown), zeroY, span};
        if (content.arrangement == BarArrangement::Stacked)
            LayOutStack(layout, content, frame, kThinnestStackedBar * scale);
        else
            LayOutSideBySide(layout, content, frame, scale);
    }
}

// A label written no wider than room and no higher than a box of height allows.
FigureText fittedText(const std::string& text, FigureRect box, int pixelSize, const TextWidth& textWidth)
{
    const double width = textWidth(text, pixelSize);
    double shrink = std::min(1.0, box.height / boxHeight(pixelSize));
    if (width > 0)
        shrink = std::min(shrink, box.width / width);
    return {text, box, std::max(1, static_cast<int>(std::floor(pixelSize * shrink)))};
}

FigureLayout layOutHeatMap(const FigureContent& content, FigureSize size, const TextWidth& textWidth)
{
    if (content.slots.empty() || content.rows.empty() || content.cells.empty())
        throw CalculationError("The heat map has no cell to draw.");
    for (const FigureCell& cell : content.cells)
        if (!std::isfinite(cell.value))
            throw CalculationError("The figure cannot show the value " + NumberToText(cell.value, kDecimalMark)
                                   + " at " + content.slots.at(cell.column).label + ", "
                                   + content.rows.at(cell.row).label + ".");
    FigureLayout layout{};
    layout.size = size;
    const ScaledLengths lengths = scaledLengths(size);
    layout.strokeWidth = std::max(kSmallestStroke, kStrokeWidth * lengths.scale);
    layout.title = titleText(content.title, size, lengths, textWidth);
    double rowLabelWidth = 0;
    for (const FigureSlot& row : content.rows)
        rowLabelWidth = std::max(rowLabelWidth, textWidth(row.label, lengths.labelPixels));
    PlotEdges edges{};
    edges.left = lengths.margin + lengths.labelHeight + lengths.gap + rowLabelWidth + lengths.gap + lengths.tickLength;
    edges.right = size.width - lengths.margin;
    edges.top = layOutLegend(layout, content, edges.left, layout.title.box.y + layout.title.box.height + lengths.gap,
                             lengths, textWidth)
                + lengths.gap;
    edges.bottom = size.height - lengths.margin - 2 * lengths.labelHeight - lengths.gap - lengths.tickLength;
    if (!(edges.right - edges.left > 0 && edges.bottom - edges.top > 0))
        throw CalculationError("A figure of " + NumberToText(size.width, kDecimalMark) + " x "
                               + NumberToText(size.height, kDecimalMark)
                               + " pixels leaves no room for the heat map beside its text; make it larger.");
    layout.plot = {edges.left, edges.top, edges.right - edges.left, edges.bottom - edges.top};
    layout.axes.push_back({edges.left, edges.top, edges.left, edges.bottom});
    layout.axes.push_back({edges.left, edges.bottom, edges.right, edges.bottom});
    const double cellWidth = layout.plot.width / static_cast<double>(content.slots.size());
    const double cellHeight = layout.plot.height / static_cast<double>(content.rows.size());
    for (std::size_t c = 0; c < content.slots.size(); ++c) {
        const double x = edges.left + cellWidth * (static_cast<double>(c) + kSlotCentre);
        layout.ticks.push_back({x, edges.bottom, x, edges.bottom + lengths.tickLength});
        layout.tickLabels.push_back(fittedText(
            content.slots[c].label,
            {x - cellWidth / 2, edges.bottom + lengths.tickLength, cellWidth, lengths.labelHeight},
            lengths.labelPixels, textWidth));
    }
    for (std::size_t r = 0; r < content.rows.size(); ++r) {
        const double y = edges.bottom - cellHeight * (static_cast<double>(r) + kSlotCentre);
        layout.ticks.push_back({edges.left - lengths.tickLength, y, edges.left, y});
        const double textRight = edges.left - lengths.tickLength - lengths.gap;
        layout.tickLabels.push_back({content.rows[r].label,
                                     {textRight - rowLabelWidth, y - lengths.labelHeight / 2, rowLabelWidth,
                                      lengths.labelHeight},
                                     lengths.labelPixels, TextAlign::Right});
    }
    for (const FigureCell& cell : content.cells) {
        const FigureRect place{edges.left + cellWidth * static_cast<double>(cell.column),
                               edges.bottom - cellHeight * static_cast<double>(cell.row + 1), cellWidth, cellHeight};
        const FigureRect inside{place.x + kCellInset * cellWidth, place.y + kCellInset * cellHeight,
                                place.width * (1 - 2 * kCellInset), place.height * (1 - 2 * kCellInset)};
        layout.bars.push_back({inside, 0, cell.column, cell.value, cell.pen});
        layout.tickLabels.push_back(fittedText(cell.label,
                                               {inside.x + inside.width * (1 - kCellLabelShare) / 2, inside.y,
                                                inside.width * kCellLabelShare, inside.height},
                                               lengths.labelPixels, textWidth));
    }
    layOutAxisTitles(layout, content, lengths);
    return layout;
}

}  // namespace

FigureLayout LayOutFigure(const FigureContent& content, FigureSize size, const TextWidth& textWidth)
{
    if (!content.cells.empty() || !content.rows.empty())
        return layOutHeatMap(content, size, textWidth);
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
