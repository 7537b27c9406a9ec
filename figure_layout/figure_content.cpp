/*
 * Builds what a figure shows (title, axis titles, slots, series, note) from calculated patterns,
 * simulations and corrected clusters; nothing is laid out or drawn here. Figures over masses share
 * massFigure, where slot i stands for BaseMass + i; figures over isotopologues take their slots
 * from setPeakSlots, which names peaks differently for one tracer and for several. The values of a
 * series are indexed by slot, so makers that combine lists of different lengths fill the shorter
 * ones with 0. Input with nothing to draw throws CalculationError, while inputs that do not fit
 * together fail ISOTOPE_EXPECTS.
 */
#include "figure_content.h"

#include "calculation_error.h"
#include "enumeration.h"
#include "message_text.h"
#include "number_text.h"
#include "percent_text.h"
#include "precondition.h"
#include "scaled_values.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace {

constexpr const char* kMassTitle = "nominal mass";
constexpr const char* kPercentTitle = "% of largest peak";
constexpr const char* kNativeName = "native";
constexpr const char* kMixtureName = "labeled mixture";
constexpr const char* kIsotopologueTitle = "isotopologue";
// An MS/MS cluster's axis: the precursor's shift x and the product ion's y, where species (i, j) has its own.
constexpr const char* kTandemPositionTitle = "precursor.product ion shift (x.y; species i.j at its own)";
constexpr const char* kClusterFractionTitle = "fraction of cluster";
constexpr const char* kPrecursorShiftTitle = "precursor shift x (species i)";
constexpr const char* kProductShiftTitle = "product ion shift y (j)";
constexpr const char* kHeatMapNote = "corrected fraction of each species i.j";
// A heat map's scale, from a light grey that stays visible on the white
// ground at 0 to sky blue, on which black text still reads, at the largest.
constexpr PlotPen kHeatMapLowPen{235, 235, 235, 2};
// The width of this pen is not used for cells; they take that of kHeatMapLowPen.
constexpr PlotPen kHeatMapHighPen{86, 180, 233, 2};
constexpr int kHeatMapDecimals = 1;
constexpr const char* kFractionTitle = "fraction";
constexpr const char* kUnlabeledName = "unlabeled";
constexpr const char* kSimulatedName = "simulated";
constexpr const char* kMeasuredName = "measured";
constexpr const char* kCorrectedName = "corrected";
constexpr const char* kShiftPrefix = "M+";
constexpr const char* kDerivativeJoint = ", derivative ";
constexpr const char* kNamesJoint = ", ";
constexpr const char* kTitleJoint = ": ";
constexpr const char* kExactNote = "exact pattern";
constexpr const char* kMixtureFractionsJoint = ": ";
constexpr const char* kGroupMeanName = "mean";
constexpr const char* kPlusMinus = " \u00B1 ";
constexpr int kLegendPercentDecimals = 0;
constexpr int kStatisticDigits = 3;  // significant digits of a mean or SD in a legend
// Indexed by the number of a species, so the order decides which colour a species has in stacked
// and group figures.
constexpr std::array<PlotPen, 8> kSpeciesPens = {{
    {0, 114, 178, 2},    // blue
    {230, 159, 0, 2},    // orange
    {0, 158, 115, 2},    // bluish green
    {213, 94, 0, 2},     // vermillion
    {86, 180, 233, 2},   // sky blue
    {204, 121, 167, 2},  // reddish purple
    {240, 228, 66, 2},   // yellow
    {0, 0, 0, 2},        // black
}};
// UTF-8 of U+2080 SUBSCRIPT ZERO; the other digits follow it in order.
constexpr unsigned char kSubscriptLead[] = {0xE2, 0x82};
// The last of the three bytes: digit d is 0x80 + d, so 7 becomes 0x87. The ten digits share the
// two lead bytes.
constexpr unsigned char kSubscriptZero = 0x80;
constexpr double kPercent = 100;
constexpr char kDecimalMark = '.';

// count slots of the masses first, first + 1 ...
std::vector<FigureSlot> massSlots(int first, std::size_t count)
{
    std::vector<FigureSlot> slots;
    for (std::size_t i = 0; i < count; ++i) {
        // The slot's number is the mass itself: first 89 and i 2 give the slot {91, "91"}.
        const int mass = first + static_cast<int>(i);
        slots.push_back({mass, NumberToText(mass, kDecimalMark)});
    }
    return slots;
}

// count slots "M+0", "M+1" ...
std::vector<FigureSlot> shiftSlots(std::size_t count)
{
    std::vector<FigureSlot> slots;
    for (std::size_t k = 0; k < count; ++k) {
        const int shift = static_cast<int>(k);
        slots.push_back({shift, kShiftPrefix + NumberToText(shift, kDecimalMark)});
    }
    return slots;
}

// count slots of the peaks: M+0, M+1 ... for one tracer (several null); for
// several each peak's name, every one labelled, however many there are.
void setPeakSlots(FigureContent& content, const SpeciesPatterns* several, std::size_t count)
{
    // A null pointer stands for one tracer, whose peaks are told apart by their mass shift alone.
    if (several == nullptr) {
        content.slots = shiftSlots(count);
        return;
    }
    // With several tracers one mass shift does not name a peak, so the slot's number is the peak's
    // index and the label its name. Content must come without slots, since these are appended.
    content.everySlotLabeled = true;
    for (std::size_t p = 0; p < count; ++p)
        content.slots.push_back({static_cast<int>(p), PeakName(*several, p)});
}

// slotCount must be at least the number of rows in NativePattern, as the loop writes by row
// number. Slots beyond the pattern keep 0.
std::vector<double> nativePercents(const NativeState& native, std::size_t slotCount)
{
    std::vector<double> values(slotCount, 0.0);
    for (std::size_t i = 0; i < native.NativePattern.size(); ++i)
        values[i] = native.NativePattern[i].percent;
    return values;
}

std::string calculationNote(PatternCalculation calculation)
{
    if (calculation == PatternCalculation::Exact)
        return kExactNote;
    return "cut at " + AbundanceThresholdText() + ", as the window calculates";
}

// Puts the native series first, so a caller that adds another series has it drawn and listed after
// the native one. Rows of NativePattern are taken to follow each other in steps of one mass from
// BaseMass.
FigureContent massFigure(const std::string& formula, const NativeState& native, std::size_t slotCount,
                         PatternCalculation calculation)
{
    FigureContent content;
    content.note = calculationNote(calculation);
    // The subscripts come last, so that TrimBlanks and InputExcerpt still work on the characters
    // as they were entered.
    content.title = SubscriptCounts(InputExcerpt(TrimBlanks(formula)));
    content.xTitle = kMassTitle;
    content.yTitle = kPercentTitle;
    content.slots = massSlots(native.BaseMass, slotCount);
    content.series.push_back({kNativeName, kFigureNativePen, nativePercents(native, slotCount)});
    return content;
}

// "1 label 30 %, 2 labels 70 %": the label counts above 0 in percent of the sum.
std::string labelFractionsText(const std::vector<double>& fractions)
{
    double sum = 0;
    for (const double f : fractions)
        sum += f;
    // The fractions are divided by their sum below, so they need not add up to 1: {0, 3, 7} gives
    // the same text as {0, 0.3, 0.7}.
    ISOTOPE_EXPECTS(sum > 0);
    std::string text;
    for (std::size_t k = 0; k < fractions.size(); ++k) {
        // Leaves out exact zeros only; a very small fraction is still listed, though without
        // decimals it may read as 0 %.
        if (fractions[k] == 0)
            continue;
        const int labels = static_cast<int>(k);
        // The singular is for 1 alone, so the unlabeled part reads "0 labels".
        text += (text.empty() ? "" : kNamesJoint) + NumberToText(labels, kDecimalMark) + (labels == 1 ? " label " : " labels ")
                + FixedPercentText(fractions[k] / sum, kLegendPercentDecimals, kDecimalMark) + " %";
    }
    return text;
}

// Each measured value as a share of their sum, the sum taken as the correction
// takes it (of the values scaled by MeasuredScaleExponent), so that values near
// the largest double give the bars of the same values near 1; the sum is above
// 0 once a cluster is corrected.
std::vector<double> measuredShares(const std::vector<double>& values)
{
    // Every value is scaled by the same power of two, which cancels in the division below.
    // Unscaled, two values of 1e308 would add up to infinity and both shares would come out as 0
    // instead of 0.5.
    std::vector<double> shares = ScaledByPowerOfTwo(values, MeasuredScaleExponent(values));
    double sum = 0;
    for (double& value : shares)
        if (IsUnmeasured(value))
            value = 0;  // a peak not measured has no bar
        else
            sum += value;
    // A second pass, since the sum is complete only after the first.
    for (double& share : shares)
        share /= sum;
    return shares;
}

// "S1, alanine: C₃H₇NO₂": first (a sample, a group's value) and the
// metabolite where it is not the formula itself, then the molecule.
std::string namedTitle(const std::string& first, const std::string& metabolite, const LabeledMolecule& molecule)
{
    std::string names = InputExcerpt(first);
    // Compares the texts as they stand, before any trimming. A metabolite named by its formula
    // would otherwise appear twice, as the molecule ends the title anyway.
    if (metabolite != molecule.formula)
        names += (names.empty() ? "" : kNamesJoint) + InputExcerpt(metabolite);
    // Without any name the joint is left out too, and the title is the molecule alone.
    return (names.empty() ? "" : names + kTitleJoint) + MoleculeTitle(molecule);
}

std::string statisticText(const GroupStatistic& s)
{
    std::string text = NumberToText(s.mean, kDecimalMark, kStatisticDigits);
    // Without an SD the text is the mean alone, with no plus-minus sign.
    if (s.sd)
        text += kPlusMinus + NumberToText(*s.sd, kDecimalMark, kStatisticDigits);
    return text;
}

}  // namespace

// The colours repeat after eight: species 8 has the blue of species 0 again.
PlotPen SpeciesPen(std::size_t labels) { return kSpeciesPens[labels % kSpeciesPens.size()]; }

// Lowers only digits that count something, those after a letter or a closing bracket. In "[13C]6"
// the 13 follows "[" and stays as it is, while the 6 follows "]" and is lowered; a leading number,
// as in "2H2O", stays too.
std::string SubscriptCounts(const std::string& formula)
{
    std::string text;
    bool afterSymbol = false;
    for (const char c : formula) {
        // std::isdigit and std::isalpha are undefined for negative values, which a plain char can
        // have for bytes of UTF-8 text.
        const auto u = static_cast<unsigned char>(c);
        if (std::isdigit(u) && afterSymbol) {
            text += static_cast<char>(kSubscriptLead[0]);
            text += static_cast<char>(kSubscriptLead[1]);
            text += static_cast<char>(kSubscriptZero + (u - '0'));
            // Leaves afterSymbol true, so that the further digits of a count are lowered as well:
            // both digits of "C12".
            continue;
        }
        text += c;
        afterSymbol = std::isalpha(u) || c == ')' || c == ']';
    }
    return text;
}

FigureContent NativeFigure(const std::string& formula, const NativeState& native, PatternCalculation calculation)
{
    return massFigure(formula, native, native.NativePattern.size(), calculation);
}

FigureContent MixtureFigure(const std::string& formula, const NativeState& native,
                            const std::vector<MixtureValue>& mixture, const std::vector<double>& labelFractions,
                            PatternCalculation calculation)
{
    // Either pattern may be the longer one. With 5 native rows and 8 mixture values there are 8
    // slots, the last 3 without a native bar.
    const std::size_t slotCount = std::max(native.NativePattern.size(), mixture.size());
    FigureContent content = massFigure(formula, native, slotCount, calculation);

    double largest = 0;
    for (const MixtureValue& v : mixture)
        largest = std::max(largest, v.value);
    // The values are divided by the largest below. The search starts from 0, so an empty mixture
    // ends here as well.
    if (!(largest > 0))
        throw CalculationError("The labeled mixture has no peak above 0 to draw.");
    std::vector<double> values(slotCount, 0.0);
    for (const MixtureValue& v : mixture) {
        // Placed by mass, not by position in the list: with BaseMass 89 a value of mass 91 goes to
        // slot 2, and a mass missing from mixture leaves 0. The mixture may not begin below
        // BaseMass, nor reach past the slots.
        const int slot = v.mass - native.BaseMass;
        ISOTOPE_EXPECTS(slot >= 0 && static_cast<std::size_t>(slot) < slotCount);
        // Relative to the mixture's own largest peak, so both series reach 100 and can be compared
        // in shape, not in amount.
        values[static_cast<std::size_t>(slot)] = v.value / largest * kPercent;
    }
    content.series.push_back({std::string(kMixtureName) + kMixtureFractionsJoint + labelFractionsText(labelFractions),
                              kFigureLabeledPen, std::move(values)});
    return content;
}

std::string MoleculeTitle(const LabeledMolecule& molecule)
{
    std::string title = SubscriptCounts(InputExcerpt(TrimBlanks(molecule.formula)));
    if (!molecule.derivative.empty())
        title += kDerivativeJoint + SubscriptCounts(InputExcerpt(TrimBlanks(molecule.derivative)));
    return title;
}

FigureContent SimulationFigure(const LabeledMolecule& molecule, const std::vector<double>& unlabeled,
                               const std::vector<double>& simulated, const SpeciesPatterns* several)
{
    // Both series share one set of slots, so they need equal lengths, and several has to describe
    // just as many peaks.
    ISOTOPE_EXPECTS(unlabeled.size() == simulated.size());
    ISOTOPE_EXPECTS(several == nullptr || several->peaks.size() == simulated.size());
    FigureContent content;
    content.title = MoleculeTitle(molecule);
    content.xTitle = kIsotopologueTitle;
    content.yTitle = kClusterFractionTitle;
    setPeakSlots(content, several, simulated.size());
    content.series.push_back({kUnlabeledName, kFigureNativePen, unlabeled});
    content.series.push_back({kSimulatedName, kFigureLabeledPen, simulated});
    return content;
}

FigureContent CorrectionFigure(const BatchCluster& cluster)
{
    if (!cluster.correction)
        throw CalculationError("The cluster has no corrected distribution to draw.");
    // The measured peaks and the corrected species may differ in number; the slots cover the
    // longer list and the shorter one is filled with 0.
    const std::size_t positions = std::max(cluster.measured.size(), cluster.correction->fractions.size());
    FigureContent content;
    content.title = ClusterTitle(cluster);
    // A cluster without modelled patterns counts as one of a single stage.
    const bool tandem = cluster.modelled && cluster.modelled->patterns.productLabelable;
    content.xTitle = tandem ? kTandemPositionTitle : kIsotopologueTitle;
    content.yTitle = kFractionTitle;
    setPeakSlots(content, SeveralTracerPatterns(cluster.modelled.get()), positions);
    // The shares are taken before the list is lengthened; the added zeros stand for peaks without
    // a measured value.
    std::vector<double> measured = measuredShares(cluster.measured);
    measured.resize(positions, 0.0);
    std::vector<double> corrected = cluster.correction->fractions;
    corrected.resize(positions, 0.0);
    content.series.push_back({kMeasuredName, kFigureLabeledPen, std::move(measured)});
    content.series.push_back({kCorrectedName, kCorrectedBarPen, std::move(corrected)});
    return content;
}

// Each species (i, j) becomes a cell at column i and row j, coloured by its fraction relative to
// the largest. The figure has no bars: its two series are empty and only give the legend the ends
// of the colour scale.
FigureContent TandemHeatMapFigure(const BatchCluster& cluster)
{
    if (!cluster.correction || !cluster.modelled)
        throw CalculationError("The cluster has no corrected distribution to draw.");
    const SpeciesPatterns& patterns = cluster.modelled->patterns;
    if (!patterns.productLabelable)
        throw CalculationError("A heat map shows the species (i, j) of an MS/MS cluster; this cluster is of one "
                               "stage.");
    FigureContent content;
    content.title = ClusterTitle(cluster);
    content.xTitle = kPrecursorShiftTitle;
    content.yTitle = kProductShiftTitle;
    content.note = kHeatMapNote;
    // Both ends count: 3 labelable atoms give the columns 0 to 3. As columns and rows start at 0
    // without gaps, a label count is also the index of its slot or row, which the cells below rely
    // on.
    for (int x = 0; x <= patterns.tracers.front().labelable; ++x)
        content.slots.push_back({x, std::to_string(x)});
    for (int y = 0; y <= *patterns.productLabelable; ++y)
        content.rows.push_back({y, std::to_string(y)});
    const std::vector<double>& fractions = cluster.correction->fractions;
    // Needs at least one fraction, as max_element of an empty range gives nothing to read.
    const double largest = *std::max_element(fractions.begin(), fractions.end());
    // Mixes one colour channel and rounds to the nearest whole number: red from 235 to 86 at share
    // 0.5 is 160.5 and becomes 161.
    const auto blend = [](int low, int high, double share) {
        return static_cast<int>(std::lround(low + (high - low) * share));
    };
    for (std::size_t s = 0; s < fractions.size(); ++s) {
        // Where no fraction is above 0, the cells take the light end of the scale instead of a
        // division by 0.
        const double share = largest > 0 ? fractions[s] / largest : 0.0;
        const PlotPen pen{blend(kHeatMapLowPen.red, kHeatMapHighPen.red, share),
                          blend(kHeatMapLowPen.green, kHeatMapHighPen.green, share),
                          blend(kHeatMapLowPen.blue, kHeatMapHighPen.blue, share), kHeatMapLowPen.width};
        // The colour follows the share of the largest, the text the fraction itself: 0.25 beside a
        // largest of 0.5 is coloured halfway but labelled as 25 percent.
        content.cells.push_back({static_cast<std::size_t>(patterns.labels[s][0]),
                                 static_cast<std::size_t>(patterns.labels[s][1]), fractions[s], pen,
                                 FixedPercentText(fractions[s], kHeatMapDecimals) + " %"});
    }
    content.series.push_back({FixedPercentText(0, kHeatMapDecimals) + " %", kHeatMapLowPen, {}});
    content.series.push_back({ReadablePercentText(largest, kHeatMapDecimals) + " %", kHeatMapHighPen, {}});
    return content;
}

std::string ClusterTitle(const BatchCluster& cluster)
{
    return namedTitle(cluster.sample, cluster.metabolite, cluster.molecule);
}

// Turns the data round: each bar is a slot and each species a series, so a series gathers one
// species' fraction from all bars.
FigureContent StackedFigure(const std::string& title, const std::string& barsTitle, const std::vector<StackedBar>& bars,
                            const SpeciesPatterns* several)
{
    if (bars.empty())
        throw CalculationError("The stacked figure has no sample to draw.");
    // The longest bar sets the number of species; a bar with 3 fractions beside one with 4 gets 0
    // for the last.
    std::size_t species = 0;
    for (const StackedBar& bar : bars)
        species = std::max(species, bar.fractions.size());
    FigureContent content;
    content.title = title;
    content.xTitle = barsTitle;
    content.yTitle = kFractionTitle;
    content.arrangement = BarArrangement::Stacked;
    for (std::size_t b = 0; b < bars.size(); ++b)
        content.slots.push_back({static_cast<int>(b), InputExcerpt(bars[b].label)});
    // Fractions past FitSpeciesCount are not drawn.
    if (several != nullptr)
        species = std::min(species, FitSpeciesCount(*several));
    const std::vector<FigureSlot> names = several ? std::vector<FigureSlot>{} : shiftSlots(species);
    for (std::size_t k = 0; k < species; ++k) {
        // The colour goes by the species' number k, not by its place among the series, so leaving
        // out an empty species below does not recolour the ones after it.
        FigureSeries series{several ? PeakName(*several, k) : names[k].label, SpeciesPen(k), {}, {}, {}, {}};
        for (const StackedBar& bar : bars)
            series.values.push_back(k < bar.fractions.size() ? bar.fractions[k] : 0.0);
        // Of tens of peaks, those that no bar holds would only crowd the legend.
        if (several != nullptr && std::all_of(series.values.begin(), series.values.end(), [](double v) { return v == 0; }))
            continue;
        content.series.push_back(std::move(series));
    }
    return content;
}

// Draws the group as a single series of means, with the SD as error bar and one dot per member.
// group.members are indices into clusters, which therefore has to be the list the group was formed
// from.
FigureContent GroupFigure(const ClusterGroup& group, const std::vector<BatchCluster>& clusters)
{
    const std::size_t species = group.fractions.size();
    FigureContent content;
    content.title = namedTitle(group.value, group.metabolite, group.molecule);
    content.xTitle = kIsotopologueTitle;
    content.yTitle = kFractionTitle;
    const SpeciesPatterns* several = SeveralTracerPatterns(group.modelled.get());
    setPeakSlots(content, several, species);
    FigureSeries series{kGroupMeanName, kCorrectedBarPen, {}, {}, {}, {}};
    for (std::size_t k = 0; k < species; ++k) {
        series.values.push_back(group.fractions[k].mean);
        // With one series for all species, the colour is set per slot; SpeciesPen gives a species
        // the same colour as in StackedFigure.
        series.slotPens.push_back(SpeciesPen(k));
        series.errors.push_back(group.fractions[k].sd);
        std::vector<double> points;
        // Follows the order of members in each slot, so the dot at position p belongs to the same
        // sample throughout the figure.
        for (const std::size_t member : group.members) {
            ISOTOPE_EXPECTS(member < clusters.size() && clusters[member].correction);
            const std::vector<double>& f = clusters[member].correction->fractions;
            // A member with fewer fractions than the group counts as 0 there, so the number of
            // dots per slot equals the number of members.
            points.push_back(k < f.size() ? f[k] : 0.0);
        }
        series.points.push_back(std::move(points));
    }
    content.series.push_back(std::move(series));
    const std::size_t count = group.members.size();
    // Three members give "mean of 3 samples ± 1 SD, dots: samples"; one gives "mean of 1 sample,
    // dots: samples", without the SD.
    content.note = "mean of " + NumberToText(static_cast<double>(count), kDecimalMark)
                   + (count == 1 ? " sample" : " samples") + (count > 1 ? std::string(kPlusMinus) + "1 SD" : std::string())
                   + ", dots: samples";
    // Runs parallel to meanEnrichments, so that tracers[t] names the element of value t. For one
    // tracer the entry is only a placeholder, because its element is not written.
    const std::vector<Tracer> tracers = several ? PatternTracers(*several) : std::vector<Tracer>{Tracer{}};
    std::string enrichments;
    // A tracer without a mean enrichment is passed over; if that holds for all, the note ends
    // without this part.
    for (std::size_t t = 0; t < group.meanEnrichments.size(); ++t)
        if (group.meanEnrichments[t])
            enrichments += (enrichments.empty() ? "" : ", ") + (several ? tracers[t].element + " " : std::string())
                           + statisticText(*group.meanEnrichments[t]);
    if (!enrichments.empty())
        content.note += "; mean enrichment " + enrichments;
    return content;
}
