/*
 * Checks the geometry LayOutFigure gives for a bar chart, without drawing anything. Each test
 * fills a FigureContent, mostly through massContent or stackedContent, lays it out with a made-up
 * text measure, and compares bars, lines and labels with positions worked out from the plot
 * rectangle and the axis range. Pixel y grows downwards, so a bar's foot is at rect.y +
 * rect.height and a larger value has a smaller y. Bars are expected slot by slot and, within a
 * slot, in series order; the tests rely on this when they index layout.bars. They share only
 * constants and pure helpers, so their order does not matter.
 */
#include "figure_layout.h"

#include "calculation_error_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// A font whose every character is 0.6 of its size wide, near enough to a real one.
constexpr double kCharacterShare = 0.6;
// Stands in for a real font so that expected widths can be worked out by hand: 10 characters at 20
// pixels are 0.6 * 20 * 10 = 120 pixels wide. The width is proportional to the pixel size, so text
// written smaller does get narrower.
double fakeWidth(const std::string& text, int pixelSize)
{
    // size() counts bytes, so a character of several UTF-8 bytes would measure as several
    // characters. The texts in these tests are ASCII, where the two agree.
    return kCharacterShare * pixelSize * static_cast<double>(text.size());
}

// The pens have to differ in their red component, 0 here and 255 in kRed, because the error bar
// test tells a slot's pen from its series' pen by that component alone.
constexpr PlotPen kGreen{0, 255, 0, 2};
constexpr PlotPen kRed{255, 0, 0, 2};

// Builds side-by-side content with one slot per value, keyed and labeled by consecutive masses
// from firstMass. The slots are counted on the first series, so seriesValues must not be empty and
// the other series should be as long as the first.
FigureContent massContent(int firstMass, std::vector<std::vector<double>> seriesValues)
{
    FigureContent content{"C6H12O6", "nominal mass", "% of largest peak", {}, {}, ""};
    for (std::size_t i = 0; i < seriesValues.front().size(); ++i) {
        const int mass = firstMass + static_cast<int>(i);
        content.slots.push_back({mass, std::to_string(mass)});
    }
    const PlotPen pens[] = {kGreen, kRed};
    // The first series is named "native" and later ones "labeled mixture"; tests look for these
    // names in legends and error messages.
    for (std::size_t s = 0; s < seriesValues.size(); ++s)
        content.series.push_back({s == 0 ? "native" : "labeled mixture", pens[s % 2], seriesValues[s]});
    return content;
}

// True when the rectangle lies within the figure, edges included. The slack of 1e-9 pixels keeps a
// rectangle that ends exactly at an edge from failing through rounding.
bool inside(const FigureRect& r, FigureSize size)
{
    constexpr double kSlack = 1e-9;
    return r.x >= -kSlack && r.y >= -kSlack && r.x + r.width <= size.width + kSlack
           && r.y + r.height <= size.height + kSlack;
}

TEST(FigureLayout, OneBarPerValueOtherThanZeroAtItsShareOfTheAxis)
{
    // C6H12O6's pattern with its zero tail and a zero in the middle.
    const std::vector<double> percents = {100, 6.9, 0, 0.1, 0, 0, 0};
    // Only 100, 6.9 and 0.1 get bars, so an index into layout.bars is not a slot index: the third
    // bar belongs to slot 3.
    const FigureLayout layout = LayOutFigure(massContent(180, {percents}), kDefaultFigureSize, fakeWidth);

    EXPECT_DOUBLE_EQ(layout.yAxis.max, 100);
    ASSERT_EQ(layout.bars.size(), 3U);
    const std::size_t slots[] = {0, 1, 3};
    for (std::size_t b = 0; b < layout.bars.size(); ++b) {
        const FigureBar& bar = layout.bars[b];
        SCOPED_TRACE(b);
        EXPECT_EQ(bar.slot, slots[b]);
        EXPECT_EQ(bar.value, percents[slots[b]]);
        // The axis runs from 0 to 100, so the height is the value's share of the plot height: 6.9
        // takes 0.069 of it.
        EXPECT_NEAR(bar.rect.height, percents[slots[b]] / 100 * layout.plot.height, 1e-9);
        // Every bar stands on the x axis.
        EXPECT_NEAR(bar.rect.y + bar.rect.height, layout.plot.y + layout.plot.height, 1e-9);
    }
    // The largest bar reaches the top of the axis.
    EXPECT_NEAR(layout.bars[0].rect.y, layout.plot.y, 1e-9);
}

TEST(FigureLayout, ShowsOnlyTheSlotsFromTheFirstToTheLastBar)
{
    // A mixture: nothing at 180 in either series, the native tail at 184 and 185 zero.
    const FigureLayout layout =
        LayOutFigure(massContent(180, {{0, 100, 6.9, 0.4, 0, 0}, {0, 0, 0, 100, 60, 0}}), kDefaultFigureSize,
                     fakeWidth);
    // The mass labels are the ones whose box starts below the foot of the plot; this leaves out
    // the labels of the y axis.
    std::vector<std::string> massLabels;
    for (const FigureText& label : layout.tickLabels)
        if (label.box.y > layout.plot.y + layout.plot.height)
            massLabels.push_back(label.text);
    EXPECT_THAT(massLabels, ::testing::ElementsAre("181", "182", "183", "184"));
    // Three native bars at 181 to 183 and two labeled ones at 183 and 184. A slot is kept if
    // either series has a bar there, which is why 184 stays although the native value is 0.
    EXPECT_EQ(layout.bars.size(), 5U);
}

TEST(FigureLayout, TheSeriesOfASlotStandSideBySideInTheirOrder)
{
    const FigureLayout layout =
        LayOutFigure(massContent(180, {{100, 50}, {40, 100}}), kDefaultFigureSize, fakeWidth);
    // Both series have a value other than zero at both masses, so bar 2 * slot + series can be
    // indexed directly below.
    ASSERT_EQ(layout.bars.size(), 4U);
    for (std::size_t slot = 0; slot < 2; ++slot) {
        const FigureBar& left = layout.bars[2 * slot];
        const FigureBar& right = layout.bars[2 * slot + 1];
        SCOPED_TRACE(slot);
        EXPECT_EQ(left.series, 0U);
        EXPECT_EQ(right.series, 1U);
        EXPECT_NEAR(left.rect.x + left.rect.width, right.rect.x, 1e-9);
        EXPECT_DOUBLE_EQ(left.rect.width, right.rect.width);
        // The slot's label stands under the middle of its pair.
        const FigureText* label = nullptr;
        for (const FigureText& text : layout.tickLabels)
            if (text.text == std::to_string(180 + slot))
                label = &text;
        ASSERT_NE(label, nullptr);
        // The two bars are equally wide, so the middle of the pair is the edge they share, the
        // left side of the right bar.
        EXPECT_NEAR(label->box.x + label->box.width / 2, right.rect.x, 1e-9);
    }
    // Heights are shares of the same axis across series.
    EXPECT_NEAR(layout.bars[2].rect.height / layout.bars[0].rect.height, 0.5, 1e-12);
    // bars[2] is the native 50 at 181 and bars[1] the labeled 40 at 180; both are measured against
    // the native 100 in bars[0].
    EXPECT_NEAR(layout.bars[1].rect.height / layout.bars[0].rect.height, 0.4, 1e-12);
}

TEST(FigureLayout, ANegativeValueHangsFromTheZeroLine)
{
    // The keys 0, 1 and 2 also become slot labels, so "0" and "1" appear on both axes and the y
    // labels cannot be told by their text.
    FigureContent content = massContent(0, {{-0.1, 0.9, 0.3}});
    const FigureLayout layout = LayOutFigure(content, kDefaultFigureSize, fakeWidth);
    // The lowest value, -0.1, is taken down to the next whole step of 0.2, as the largest, 0.9, is
    // taken up to 1.
    EXPECT_NEAR(layout.yAxis.min, -0.2, 1e-12);
    ASSERT_EQ(layout.axes.size(), 3U);  // y axis, x axis at the foot, zero line
    const double zeroY = layout.axes[2].y1;
    // The axis spans -0.2 to 1, which is 1.2, and zero lies 1 below the top: 1 / 1.2 = 5/6 of the
    // plot height.
    EXPECT_NEAR(zeroY, layout.plot.y + layout.plot.height * 5 / 6, 1e-9);
    const FigureBar& negative = layout.bars[0];
    EXPECT_NEAR(negative.rect.y, zeroY, 1e-9);
    EXPECT_NEAR(negative.rect.height, layout.plot.height / 12, 1e-9);  // 0.1 of a 1.2 span
    // The bar of 0.9 ends where the negative one begins: a positive bar has its foot on the zero
    // line, not at the bottom of the plot.
    const FigureBar& positive = layout.bars[1];
    EXPECT_NEAR(positive.rect.y + positive.rect.height, zeroY, 1e-9);

    std::vector<std::string> values;
    // Right-aligned labels are those of the y axis; the slot labels are centred. The zero tick has
    // to read "0", with no rounding residue from stepping up from -0.2.
    for (const FigureText& label : layout.tickLabels)
        if (label.align == TextAlign::Right)
            values.push_back(label.text);
    EXPECT_THAT(values, ::testing::ElementsAre("-0.2", "0", "0.2", "0.4", "0.6", "0.8", "1"));
}

TEST(FigureLayout, LabelsEnoughMassesToReadWithoutOverlap)
{
    // The 101 masses of a mixture, every one with a bar.
    const FigureLayout layout =
        LayOutFigure(massContent(180, {std::vector<double>(101, 50.0)}), kDefaultFigureSize, fakeWidth);
    // The pointers refer into layout.tickLabels, which stays unchanged until the end of the test.
    std::vector<const FigureText*> masses;
    for (const FigureText& label : layout.tickLabels)
        if (label.align == TextAlign::Center)
            masses.push_back(&label);
    // Stops the test before masses[1] is read if there are too few labels to take a step from.
    ASSERT_GE(masses.size(), 5U);
    EXPECT_EQ(masses.front()->text, "180");
    // Every label at a multiple of one step of the 1, 2, 5 series, none on the next.
    const int step = std::stoi(masses[1]->text) - std::stoi(masses[0]->text);
    // A step of 1 is ruled out: 101 slots in a figure 1000 pixels wide leave less than 10 pixels
    // each, too little for three digits at a readable size. Since 180 is a multiple of 2, 5, 10
    // and 20, the first label is 180 whichever of these is chosen.
    EXPECT_THAT(step, ::testing::AnyOf(2, 5, 10, 20));
    for (std::size_t i = 1; i < masses.size(); ++i) {
        EXPECT_EQ(std::stoi(masses[i]->text) - std::stoi(masses[i - 1]->text), step) << masses[i]->text;
        EXPECT_EQ(std::stoi(masses[i]->text) % step, 0) << masses[i]->text;
        // Boxes may touch but not overlap; the right edge of one label is compared with the left
        // edge of the next.
        EXPECT_LE(masses[i - 1]->box.x + masses[i - 1]->box.width, masses[i]->box.x) << masses[i]->text;
    }
}

TEST(FigureLayout, EverythingStaysInsideTheFigureAtAnySize)
{
    // The extremes of both sides are combined, because the smallest height and the smallest width
    // squeeze different things: the rows above and below the plot, and the legend and titles along
    // it.
    const FigureSize sizes[] = {
        kDefaultFigureSize,
        {kSmallestFigureSide, kSmallestFigureSide},
        {kLargestFigureSide, kSmallestFigureSide},  // a strip: the text follows the height
        {kSmallestFigureSide, kLargestFigureSide},
        {kLargestFigureSide, kLargestFigureSide},
    };
    FigureContent content = massContent(180, {{100, 6.9, 1.4, 0.1}, {0.4, 43.8, 100, 5.2}});
    // A long note beside two legend entries makes the rows above the plot as demanding as possible
    // at the smallest width.
    content.note = "cut at 1e-6, as the window calculates";
    for (const FigureSize& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        const FigureLayout layout = LayOutFigure(content, size, fakeWidth);
        // A plot of no extent would still pass the inside checks below, so its size is checked
        // first.
        EXPECT_GT(layout.plot.width, 0);
        EXPECT_GT(layout.plot.height, 0);
        EXPECT_TRUE(inside(layout.plot, size));
        EXPECT_TRUE(inside(layout.title.box, size));
        EXPECT_TRUE(inside(layout.xTitle.box, size));
        for (const FigureText& label : layout.tickLabels)
            EXPECT_TRUE(inside(label.box, size)) << label.text;
        for (const LegendEntry& entry : layout.legend) {
            EXPECT_TRUE(inside(entry.text.box, size)) << entry.text.text;
            // The legend stands above the plot, never over a bar.
            EXPECT_LE(entry.text.box.y + entry.text.box.height, layout.plot.y);
        }
        EXPECT_TRUE(inside(layout.note.box, size));
        EXPECT_LE(layout.note.box.y + layout.note.box.height, layout.plot.y);
        for (const FigureBar& bar : layout.bars)
            EXPECT_TRUE(inside(bar.rect, size));
        // The turned y title: its extent across is the box's height.
        const FigureRect& y = layout.yTitle.box;
        // The box describes the text before it is turned about its centre, so box.x itself may lie
        // outside the figure. That is why inside() is not used for this title.
        EXPECT_GE(y.x + y.width / 2 - y.height / 2, 0);
    }
}

TEST(FigureLayout, ALongTitleIsWrittenSmallerToFit)
{
    FigureContent content = massContent(180, {{100}});
    // At pixel size p this title is 0.6 * 200 * p = 120p wide, so in a figure of 1000 pixels it
    // can be written at 8 pixels at most.
    content.title = std::string(200, 'C');
    const FigureLayout layout = LayOutFigure(content, kDefaultFigureSize, fakeWidth);
    EXPECT_LE(fakeWidth(content.title, layout.title.pixelSize), layout.title.box.width);
    // The same figure with its short title gives the usual size, so the test does not depend on
    // what that size is.
    EXPECT_LT(layout.title.pixelSize, LayOutFigure(massContent(180, {{100}}), kDefaultFigureSize, fakeWidth)
                                          .title.pixelSize);
}

TEST(FigureLayout, TheLegendNamesEverySeriesInOrderAndWrapsWhenNarrow)
{
    const FigureContent content = massContent(180, {{100, 50}, {40, 100}});
    const FigureLayout wide = LayOutFigure(content, kDefaultFigureSize, fakeWidth);
    ASSERT_EQ(wide.legend.size(), 2U);
    EXPECT_EQ(wide.legend[0].text.text, "native");
    EXPECT_EQ(wide.legend[1].text.text, "labeled mixture");
    EXPECT_EQ(wide.legend[1].series, 1U);
    EXPECT_DOUBLE_EQ(wide.legend[0].swatch.y, wide.legend[1].swatch.y);  // one row
    // Content without a note still has a note in the layout, with empty text.
    EXPECT_EQ(wide.note.text, "");

    // Names too long for one row.
    FigureContent longNames = content;
    // The two names of 30 characters need 36 times the text's pixel size between them, besides
    // their swatches, which is to be more than one row holds.
    longNames.series[0].name = std::string(30, 'n');
    longNames.series[1].name = std::string(30, 'l');
    const FigureLayout narrow = LayOutFigure(longNames, kDefaultFigureSize, fakeWidth);
    ASSERT_EQ(narrow.legend.size(), 2U);
    // The second entry moves down as a whole; y grows downwards, so a greater y is a lower row.
    EXPECT_GT(narrow.legend[1].swatch.y, narrow.legend[0].swatch.y);  // a second row
}

TEST(FigureLayout, TheNoteFollowsTheLegendEntriesInTheirFlow)
{
    FigureContent content = massContent(180, {{100, 50}, {40, 100}});
    // The shorter name leaves room for the note on the entries' row, the case checked first.
    content.series[1].name = "labeled";
    content.note = "exact pattern";
    const FigureLayout wide = LayOutFigure(content, kDefaultFigureSize, fakeWidth);
    ASSERT_EQ(wide.legend.size(), 2U);
    EXPECT_EQ(wide.note.text, "exact pattern");
    EXPECT_EQ(wide.note.box.y, wide.legend[1].text.box.y);  // on the entries' row, after them
    EXPECT_GT(wide.note.box.x, wide.legend[1].text.box.x + wide.legend[1].text.box.width);
    // The box is exactly as wide as the text measures at the chosen size, so the note has been
    // neither cut nor padded.
    EXPECT_EQ(wide.note.box.width, fakeWidth(content.note, wide.note.pixelSize));

    // No room left on the row: the note starts the next one, and the plot moves down.
    content.series[1].name = std::string(35, 'l');
    const FigureLayout narrow = LayOutFigure(content, kDefaultFigureSize, fakeWidth);
    EXPECT_GT(narrow.note.box.y, narrow.legend[1].text.box.y);
    // A note that starts a row begins at the left end, where the first entry's swatch stands.
    EXPECT_EQ(narrow.note.box.x, narrow.legend[0].swatch.x);
    EXPECT_LE(narrow.note.box.y + narrow.note.box.height, narrow.plot.y);
}

TEST(FigureLayout, RefusesWhatItCannotDraw)
{
    // With zeros alone there is no first or last bar to choose the slots by, so the content is
    // refused rather than drawn as an empty plot.
    EXPECT_THAT([] { LayOutFigure(massContent(180, {{0, 0}, {0, 0}}), kDefaultFigureSize, fakeWidth); },
                ThrowsCalculationError(HasSubstr("no bar to draw")));
    // The message has to name the series and the slot's label: the second value of a pattern that
    // starts at 180 is at 181.
    EXPECT_THAT([] { LayOutFigure(massContent(180, {{100, NAN}}), kDefaultFigureSize, fakeWidth); },
                ThrowsCalculationError(HasSubstr("nan of native at 181")));
    // This text is a million pixels wide at any pixel size, so writing it smaller cannot help and
    // the layout has to give up.
    const TextWidth huge = [](const std::string&, int) { return 1e6; };
    EXPECT_THAT([&] { LayOutFigure(massContent(180, {{100}}), kDefaultFigureSize, huge); },
                ThrowsCalculationError(HasSubstr("1000 x 700 pixels leaves no room")));
}

}  // namespace

namespace {

// Reopening the unnamed namespace continues the one above, so kGreen, kRed, massContent and
// fakeWidth can still be used from here on.
constexpr PlotPen kBlue{0, 0, 255, 2};

// Samples as slots, one series per species, stacked.
FigureContent stackedContent(const std::vector<std::string>& samples, const std::vector<std::vector<double>>& species)
{
    // The values are indexed by species first and sample second: {{0.6, 0.9499}, {0.3, 0.05}}
    // gives s1 the fractions 0.6 and 0.3. Each inner list should have one value per sample. Pens
    // repeat after the third species.
    FigureContent content{"alanine", "sample", "fraction", {}, {}, ""};
    content.arrangement = BarArrangement::Stacked;
    for (std::size_t i = 0; i < samples.size(); ++i)
        content.slots.push_back({static_cast<int>(i), samples[i]});
    const PlotPen pens[] = {kGreen, kRed, kBlue};
    for (std::size_t k = 0; k < species.size(); ++k)
        content.series.push_back({"M+" + std::to_string(k), pens[k % 3], species[k]});
    return content;
}

// Copies the slot's bars in the order the layout lists them, so for a stack index 0 is the bar at
// the foot.
std::vector<FigureBar> barsOfSlot(const FigureLayout& layout, std::size_t slot)
{
    std::vector<FigureBar> bars;
    for (const FigureBar& bar : layout.bars)
        if (bar.slot == slot)
            bars.push_back(bar);
    return bars;
}

}  // namespace

TEST(FigureLayout, StackedBarsStandOnEachOtherAndKeepEveryFractionVisible)
{
    // s2's M+2 of 0.0001 is a hundredth of a pixel exactly: it is drawn as the
    // thinnest band, and its M+0, the tallest, gives up the difference.
    const FigureContent content =
        stackedContent({"s1", "s2"}, {{0.6, 0.9499}, {0.3, 0.05}, {0.1, 0.0001}});
    const FigureLayout layout = LayOutFigure(content, kDefaultFigureSize, fakeWidth);
    EXPECT_EQ(layout.yAxis.max, 1);
    // Pixels per 1 of value. The checks below take the foot of the plot as value 0, which holds
    // because a stack of fractions starts the axis there.
    const double unit = layout.plot.height / (layout.yAxis.max - layout.yAxis.min);
    const double foot = layout.plot.y + layout.plot.height;
    for (std::size_t slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        const std::vector<FigureBar> bars = barsOfSlot(layout, slot);
        ASSERT_EQ(bars.size(), 3U);
        double sum = 0;
        for (std::size_t k = 0; k < bars.size(); ++k) {
            EXPECT_EQ(bars[k].series, k) << "M+0 at the foot, then M+1 ...";
            // Each bar's foot is the top of the bar below it, so the stack has neither gaps nor
            // overlaps.
            EXPECT_NEAR(bars[k].rect.y + bars[k].rect.height, k == 0 ? foot : bars[k - 1].rect.y, 1e-9);
            EXPECT_EQ(bars[k].rect.width, bars[0].rect.width);
            sum += content.series[k].values[slot];
        }
        // The stack's top is at the sum of its fractions, whatever the thin bands took.
        EXPECT_NEAR(bars.back().rect.y, foot - sum * unit, 1e-9);
    }
    // In s1 even the smallest fraction, 0.1, is well above the thinnest band, so no height is
    // adjusted.
    const std::vector<FigureBar> s1 = barsOfSlot(layout, 0);
    for (std::size_t k = 0; k < s1.size(); ++k)
        EXPECT_NEAR(s1[k].rect.height, content.series[k].values[0] * unit, 1e-9) << k;
    const std::vector<FigureBar> s2 = barsOfSlot(layout, 1);
    EXPECT_NEAR(s2[2].rect.height, kThinnestStackedBar, 1e-9);
    EXPECT_NEAR(s2[1].rect.height, 0.05 * unit, 1e-9);
    // M+0 loses exactly what M+2 gained, the thinnest band less its true height of 0.0001 * unit.
    // M+1 in between keeps its height and only the edges move.
    EXPECT_NEAR(s2[0].rect.height, 0.9499 * unit - (kThinnestStackedBar - 0.0001 * unit), 1e-9);
    // Every sample is labeled, and the species are named in the legend in their order.
    for (const char* sample : {"s1", "s2"})
        EXPECT_TRUE(std::any_of(layout.tickLabels.begin(), layout.tickLabels.end(),
                                [&](const FigureText& t) { return t.text == sample && !t.vertical; }));
    // The three short names fit in one row, so their order shows in x alone.
    ASSERT_EQ(layout.legend.size(), 3U);
    EXPECT_LT(layout.legend[0].swatch.x, layout.legend[1].swatch.x);
    EXPECT_LT(layout.legend[1].swatch.x, layout.legend[2].swatch.x);
}

TEST(FigureLayout, StackedLabelsThatDoNotFitSideBySideAreTurnedAndAllShown)
{
    std::vector<std::string> samples;
    std::vector<std::vector<double>> species(2);
    for (int i = 0; i < 40; ++i) {
        // These names have 26 or 27 characters, while 40 samples in 1000 pixels leave at most 25
        // pixels each: level labels cannot fit.
        samples.push_back("liver, 30 min, replicate " + std::to_string(i));
        species[0].push_back(0.75);
        species[1].push_back(0.25);
    }
    const FigureLayout layout = LayOutFigure(stackedContent(samples, species), kDefaultFigureSize, fakeWidth);
    std::size_t turned = 0;
    // Starting at 0 also holds the first label at least one text height away from the figure's
    // left edge.
    double previousCentre = 0;
    for (const FigureText& label : layout.tickLabels)
        if (label.vertical) {
            ++turned;
            // Written smaller, so that neighbours keep apart.
            const double centreX = label.box.x + label.box.width / 2;
            // Once turned, a label is as broad as its box is high, so centres at least that far
            // apart cannot overlap.
            EXPECT_GE(centreX - previousCentre, label.box.height);
            previousCentre = centreX;
            // Below the plot and inside the figure once turned: its width is the depth it needs.
            const double centreY = label.box.y + label.box.height / 2;
            EXPECT_GE(centreY - label.box.width / 2, layout.plot.y + layout.plot.height);
            EXPECT_LE(centreY + label.box.width / 2, kDefaultFigureSize.height);
        }
    // No sample is left out, unlike the masses of a pattern, which are thinned to a step.
    EXPECT_EQ(turned, samples.size());
}

// Bars side by side whose every slot is to be named, as a cluster of two
// tracers' peaks: 21 for 13C6 15N2, some merged ones long, are all named and
// turned apart; three short ones stay level.
TEST(FigureLayout, EverySlotLabeledNamesEachSlotWithoutOverlap)
{
    std::vector<std::string> lysine;
    // Seven carbon counts times three nitrogen counts give 21 names. For c = 1 and n = 0 the name
    // is "C1N0/C0N1", nine characters where the plain ones have four.
    for (int c = 0; c <= 6; ++c)
        for (int n = 0; n <= 2; ++n)
            lysine.push_back(c > 0 && n == 0 ? "C" + std::to_string(c) + "N0/C" + std::to_string(c - 1) + "N1"
                                             : "C" + std::to_string(c) + "N" + std::to_string(n));
    const std::vector<std::vector<std::string>> clusters = {lysine, {"C0N0", "C1N0", "C0N1"}};
    for (const std::vector<std::string>& names : clusters) {
        SCOPED_TRACE(names.size());
        FigureContent content{"lysine", "isotopologue", "fraction", {}, {}, ""};
        // Side-by-side bars without this flag may have their labels thinned, as the 101 masses
        // above do.
        content.everySlotLabeled = true;
        FigureSeries measured{"measured", kRed, {}};
        FigureSeries corrected{"corrected", kGreen, {}};
        for (std::size_t i = 0; i < names.size(); ++i) {
            content.slots.push_back({static_cast<int>(i), names[i]});
            // The values matter only in not being zero: each slot then has a bar, and none is
            // trimmed from the ends.
            measured.values.push_back(0.05);
            corrected.values.push_back(0.04);
        }
        content.series = {measured, corrected};
        const FigureLayout layout = LayOutFigure(content, kDefaultFigureSize, fakeWidth);

        std::vector<const FigureText*> labels;
        // Leaves out the right-aligned y labels. Turned labels are taken by their flag, whatever
        // their alignment.
        for (const FigureText& label : layout.tickLabels)
            if (label.vertical || label.align == TextAlign::Center)
                labels.push_back(&label);
        ASSERT_EQ(labels.size(), names.size()) << "a slot is not named";
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i]->text, names[i]);
            EXPECT_EQ(labels[i]->vertical, names.size() > 3) << names[i];
            // For example, a box at (100, 200), 60 wide and 10 high, covers (125, 175), 10 wide
            // and 60 high, once turned; both have their centre at (130, 205).
            const FigureRect& b = labels[i]->box;
            // A turned label's extent: its box turned a quarter about its centre.
            const FigureRect extent = labels[i]->vertical ? FigureRect{b.x + (b.width - b.height) / 2,
                                                                       b.y + (b.height - b.width) / 2, b.height, b.width}
                                                          : b;
            EXPECT_TRUE(inside(extent, kDefaultFigureSize)) << names[i];
            EXPECT_GE(extent.y, layout.plot.y + layout.plot.height) << names[i];
            if (i == 0)
                continue;
            const FigureRect& before = labels[i - 1]->box;
            const FigureRect& box = labels[i]->box;
            if (labels[i]->vertical)  // turned: neighbours' centres at least a text's height apart
                EXPECT_GE(box.x + box.width / 2 - (before.x + before.width / 2), box.height) << names[i];
            else
                EXPECT_LE(before.x + before.width, box.x) << names[i];
        }
    }
}

TEST(FigureLayout, ErrorBarsAndPointsAreDrawnWhereTheirValuesAreAndTheAxisCoversThem)
{
    FigureContent content = massContent(0, {{0.5, 0.02, 0.48}});
    FigureSeries& mean = content.series[0];
    mean.slotPens = {kGreen, kRed, kBlue};
    mean.errors = {0.3, 0.05, std::nullopt};  // 0.5 + 0.3 passes the bars; 0.02 - 0.05 would pass 0
    // Two, three and one points make the six expected below. The one at 0.0 counts too, although a
    // bar of 0 would not be drawn.
    mean.points = {{0.2, 0.9}, {0.0, 0.01, 0.05}, {0.48}};
    const FigureLayout layout = LayOutFigure(content, kDefaultFigureSize, fakeWidth);

    EXPECT_EQ(layout.yAxis.min, 0) << "a share's error bar ends at 0";
    EXPECT_EQ(layout.yAxis.max, 1) << "the axis covers the point at 0.9";
    const double unit = layout.plot.height / (layout.yAxis.max - layout.yAxis.min);
    const double zeroY = layout.plot.y + layout.plot.height;
    ASSERT_EQ(layout.bars.size(), 3U);
    EXPECT_EQ(layout.bars[1].pen.red, kRed.red);  // the slot's pen, not the series'
    EXPECT_TRUE(layout.legend.empty()) << "the slots say what the colours are";

    // The slot whose error is nullopt gets no error bar, so only the first two slots have one.
    ASSERT_EQ(layout.errorBars.size(), 2U);
    const FigureErrorBar& first = layout.errorBars[0];
    const double centre = layout.bars[0].rect.x + layout.bars[0].rect.width / 2;
    EXPECT_NEAR(first.line.x1, centre, 1e-9);
    // The line runs from its lower end, y1 at 0.5 - 0.3 = 0.2, to its upper end, y2 at 0.5 + 0.3 =
    // 0.8.
    EXPECT_NEAR(first.line.y1, zeroY - 0.2 * unit, 1e-9);
    EXPECT_NEAR(first.line.y2, zeroY - 0.8 * unit, 1e-9);
    EXPECT_NEAR(first.upperCap.y1, first.line.y2, 1e-9);
    EXPECT_LT(first.upperCap.x1, centre);
    EXPECT_GT(first.upperCap.x2, centre);
    // The lower end would be at -0.03 and is held at the zero line; the upper end stays at 0.02 +
    // 0.05 = 0.07.
    EXPECT_NEAR(layout.errorBars[1].line.y1, zeroY, 1e-9);
    EXPECT_NEAR(layout.errorBars[1].line.y2, zeroY - 0.07 * unit, 1e-9);

    ASSERT_EQ(layout.points.size(), 6U);
    for (const FigurePoint& p : layout.points) {
        // Indexing the bars by slot works only because there is one series and each of its values
        // gets a bar.
        const FigureRect& bar = layout.bars[p.slot].rect;
        EXPECT_NEAR(p.y, zeroY - p.value * unit, 1e-9);
        EXPECT_GE(p.x, bar.x);
        EXPECT_LE(p.x, bar.x + bar.width);
    }
    EXPECT_NEAR(layout.points[5].x, layout.bars[2].rect.x + layout.bars[2].rect.width / 2, 1e-9);  // a single one at the centre
}

TEST(FigureLayout, RefusesStackedNegativesAndErrorsOrPointsThatAreNotFinite)
{
    // The two fractions add up to 1, so their sum gives nothing away. Side by side a negative
    // value hangs from the zero line, but in a stack it would have no place of its own.
    EXPECT_THAT([] { LayOutFigure(stackedContent({"s1"}, {{1.1}, {-0.1}}), kDefaultFigureSize, fakeWidth); },
                ThrowsCalculationError(HasSubstr("negative value -0.1 of M+1 at s1")));
    // The bar itself is a finite 0.5, here and in the next case, so the refusal has to come from
    // the error or the point.
    FigureContent error = massContent(0, {{0.5}});
    error.series[0].errors = {std::nan("")};
    EXPECT_THAT([&] { LayOutFigure(error, kDefaultFigureSize, fakeWidth); }, ThrowsCalculationError(HasSubstr("nan")));
    FigureContent point = massContent(0, {{0.5}});
    point.series[0].points = {{HUGE_VAL}};
    EXPECT_THAT([&] { LayOutFigure(point, kDefaultFigureSize, fakeWidth); }, ThrowsCalculationError(HasSubstr("inf")));
}
