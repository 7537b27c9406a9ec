#include "figure_content.h"

#include "calculation_error.h"
#include "number_text.h"
#include "precondition.h"

#include <algorithm>

namespace {

constexpr const char* kMassTitle = "nominal mass";
constexpr const char* kPercentTitle = "% of largest peak";
constexpr const char* kNativeName = "native";
constexpr const char* kMixtureName = "labeled mixture";
constexpr double kPercent = 100;
constexpr char kDecimalMark = '.';

// count slots of the masses first, first + 1 ...
std::vector<FigureSlot> massSlots(int first, std::size_t count)
{
    std::vector<FigureSlot> slots;
    for (std::size_t i = 0; i < count; ++i) {
        const int mass = first + static_cast<int>(i);
        slots.push_back({mass, NumberToText(mass, kDecimalMark)});
    }
    return slots;
}

std::vector<double> nativePercents(const NativeState& native, std::size_t slotCount)
{
    std::vector<double> values(slotCount, 0.0);
    for (std::size_t i = 0; i < native.NativePattern.size(); ++i)
        values[i] = native.NativePattern[i].percent;
    return values;
}

FigureContent massFigure(const std::string& formula, const NativeState& native, std::size_t slotCount)
{
    FigureContent content;
    content.title = std::string(TrimBlanks(formula));
    content.xTitle = kMassTitle;
    content.yTitle = kPercentTitle;
    content.slots = massSlots(native.BaseMass, slotCount);
    content.series.push_back({kNativeName, kNativeBarPen, nativePercents(native, slotCount)});
    return content;
}

}  // namespace

FigureContent NativeFigure(const std::string& formula, const NativeState& native)
{
    return massFigure(formula, native, native.NativePattern.size());
}

FigureContent MixtureFigure(const std::string& formula, const NativeState& native,
                            const std::vector<MixtureValue>& mixture)
{
    const std::size_t slotCount = std::max(native.NativePattern.size(), mixture.size());
    FigureContent content = massFigure(formula, native, slotCount);

    double largest = 0;
    for (const MixtureValue& v : mixture)
        largest = std::max(largest, v.value);
    if (!(largest > 0))
        throw CalculationError("The labeled mixture has no peak above 0 to draw.");
    std::vector<double> values(slotCount, 0.0);
    for (const MixtureValue& v : mixture) {
        const int slot = v.mass - native.BaseMass;
        ISOTOPE_EXPECTS(slot >= 0 && static_cast<std::size_t>(slot) < slotCount);
        values[static_cast<std::size_t>(slot)] = v.value / largest * kPercent;
    }
    content.series.push_back({kMixtureName, kLabeledBarPen, std::move(values)});
    return content;
}
