/*
 * Fills the FigureContent that the layout later turns into bars: titles, slots and one series of
 * values per colour. The functions bring all series of a figure to the same number of slots,
 * padding with zeros where needed, because the layout reads each series at every shown slot. The
 * order of the series matters as well, as it sets the order of the bars within a slot and of the
 * legend.
 */
#include "figure_content.h"

#include "calculation_error.h"
#include "enumeration.h"
#include "message_text.h"
#include "number_text.h"
#include "precondition.h"

#include <algorithm>

namespace {

constexpr const char* kMassTitle = "nominal mass";
constexpr const char* kPercentTitle = "% of largest peak";
constexpr const char* kNativeName = "native";
constexpr const char* kMixtureName = "labeled mixture";
constexpr const char* kIsotopologueTitle = "isotopologue";
constexpr const char* kClusterFractionTitle = "fraction of cluster";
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
constexpr double kPercent = 100;
constexpr char kDecimalMark = '.';

// count slots of the masses first, first + 1 ...
std::vector<FigureSlot> massSlots(int first, std::size_t count)
{
    std::vector<FigureSlot> slots;
    for (std::size_t i = 0; i < count; ++i) {
        const int mass = first + static_cast<int>(i);
        // The mass is also the slot's key. The layout labels keys that are multiples of its label
        // step, so a step of 5 labels 180 and 185 wherever the axis starts.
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
        // Keys count from 0, so a label step of 5 marks M+0, M+5 and so on.
        slots.push_back({shift, kShiftPrefix + NumberToText(shift, kDecimalMark)});
    }
    return slots;
}

// Row i goes to slot i and the remaining slots stay 0. slotCount must be at least the pattern's
// length, or the loop writes past the end.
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

// The part that both mass figures share. The native series is added first, so a mixture added
// afterwards stands to its right.
FigureContent massFigure(const std::string& formula, const NativeState& native, std::size_t slotCount,
                         PatternCalculation calculation)
{
    FigureContent content;
    content.note = calculationNote(calculation);
    content.title = InputExcerpt(TrimBlanks(formula));
    content.xTitle = kMassTitle;
    content.yTitle = kPercentTitle;
    content.slots = massSlots(native.BaseMass, slotCount);
    content.series.push_back({kNativeName, kNativeBarPen, nativePercents(native, slotCount)});
    return content;
}

}  // namespace

FigureContent NativeFigure(const std::string& formula, const NativeState& native, PatternCalculation calculation)
{
    return massFigure(formula, native, native.NativePattern.size(), calculation);
}

FigureContent MixtureFigure(const std::string& formula, const NativeState& native,
                            const std::vector<MixtureValue>& mixture, PatternCalculation calculation)
{
    // Wide enough for the longer of the two, as a labeled mixture can reach masses above the
    // native pattern.
    const std::size_t slotCount = std::max(native.NativePattern.size(), mixture.size());
    FigureContent content = massFigure(formula, native, slotCount, calculation);

    // Starting from 0 keeps negative values and NaN from becoming the largest.
    double largest = 0;
    for (const MixtureValue& v : mixture)
        largest = std::max(largest, v.value);
    // Also keeps the scaling below from dividing by 0.
    if (!(largest > 0))
        throw CalculationError("The labeled mixture has no peak above 0 to draw.");
    std::vector<double> values(slotCount, 0.0);
    for (const MixtureValue& v : mixture) {
        // The slot follows from the mass and not from the position in the list: with a BaseMass of
        // 180, mass 182 goes to slot 2. Masses missing from the mixture keep the 0 set above.
        const int slot = v.mass - native.BaseMass;
        ISOTOPE_EXPECTS(slot >= 0 && static_cast<std::size_t>(slot) < slotCount);
        // Dividing first makes the largest peak exactly 100; with values 80 and 20 the other
        // becomes 25.
        values[static_cast<std::size_t>(slot)] = v.value / largest * kPercent;
    }
    content.series.push_back({kMixtureName, kLabeledBarPen, std::move(values)});
    return content;
}

std::string MoleculeTitle(const LabeledMolecule& molecule)
{
    std::string title = InputExcerpt(TrimBlanks(molecule.formula));
    if (!molecule.derivative.empty())
        title += kDerivativeJoint + InputExcerpt(TrimBlanks(molecule.derivative));
    return title;
}

FigureContent SimulationFigure(const LabeledMolecule& molecule, const std::vector<double>& unlabeled,
                               const std::vector<double>& simulated)
{
    // The slots are counted from the simulated cluster alone, so a shorter unlabeled one would be
    // read past its end in the layout.
    ISOTOPE_EXPECTS(unlabeled.size() == simulated.size());
    FigureContent content;
    content.title = MoleculeTitle(molecule);
    content.xTitle = kIsotopologueTitle;
    content.yTitle = kClusterFractionTitle;
    content.slots = shiftSlots(simulated.size());
    content.series.push_back({kUnlabeledName, kNativeBarPen, unlabeled});
    content.series.push_back({kSimulatedName, kLabeledBarPen, simulated});
    return content;
}

FigureContent CorrectionFigure(const BatchCluster& cluster)
{
    if (!cluster.correction)
        throw CalculationError("The cluster has no corrected distribution to draw.");
    // The two can differ in length: 6 measured values and 4 species fractions give slots M+0 to
    // M+5.
    const std::size_t positions = std::max(cluster.measured.size(), cluster.correction->fractions.size());
    FigureContent content;
    std::string names = InputExcerpt(cluster.sample);
    // A metabolite named by its formula is left out here, since the molecule's title already shows
    // it.
    if (cluster.metabolite != cluster.molecule.formula)
        names += (names.empty() ? "" : kNamesJoint) + InputExcerpt(cluster.metabolite);
    // Sample S1 and metabolite Glc give "S1, Glc: C6H12O6"; without either name the title is the
    // molecule alone, with no colon.
    content.title = (names.empty() ? "" : names + kTitleJoint) + MoleculeTitle(cluster.molecule);
    content.xTitle = kIsotopologueTitle;
    content.yTitle = kFractionTitle;
    content.slots = shiftSlots(positions);

    // The correction divides by the same sum; it is above 0 once a cluster is corrected.
    double sum = 0;
    for (const double value : cluster.measured)
        sum += value;
    std::vector<double> measured(positions, 0.0);
    for (std::size_t j = 0; j < cluster.measured.size(); ++j)
        measured[j] = cluster.measured[j] / sum;
    std::vector<double> corrected = cluster.correction->fractions;
    // Only ever lengthens the copy, as positions is at least its size; the added zeros draw no
    // bar.
    corrected.resize(positions, 0.0);
    content.series.push_back({kMeasuredName, kLabeledBarPen, std::move(measured)});
    content.series.push_back({kCorrectedName, kCorrectedBarPen, std::move(corrected)});
    return content;
}
