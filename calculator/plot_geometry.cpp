/*
 * Computes where the bars, axes, ticks and labels of the spectrum plot go, and maps user
 * coordinates to pixels. Bars and ticks share the constants for the first x and the units per
 * mass, which keeps native bars on the ticks. The functions hold no state and draw nothing.
 */
#include "plot_geometry.h"

#include "number_text.h"

namespace {

constexpr double kFirstBarX = 10.0;
constexpr double kUnitsPerMass = 5.0;
constexpr int kMixtureBarShift = 1;  // a labeled bar stands beside the native one
constexpr double kAxisLength = 100.0;

constexpr int kMajorTickCount = 4;
// Has to equal kMassesPerMajorTick * kUnitsPerMass, here 5 * 5, or the labels would no longer
// match the bars.
constexpr double kMajorTickSpacing = 25.0;
constexpr int kMassesPerMajorTick = 5;
constexpr double kMajorTickBottom = -3.0;
constexpr double kLabelShiftLeft = 3.0;
constexpr double kLabelTop = -4.0;

constexpr int kMinorTickCount = 18;
constexpr double kMinorTickBottom = -2.0;

}  // namespace

double NativeBarX(double mass, double firstMass)
{
    return (mass - firstMass) * kUnitsPerMass + kFirstBarX;
}

// Mass 16 over base 14 gives 2 * 5 + 10 + 1 = 21. The casts lose nothing as long as both constants
// stay whole numbers.
int MixtureBarX(int mass, int baseMass)
{
    return (mass - baseMass) * static_cast<int>(kUnitsPerMass) + static_cast<int>(kFirstBarX)
           + kMixtureBarShift;
}

std::vector<PlotLine> SpectrumAxes()
{
    return {{0.0, 0.0, kAxisLength, 0.0}, {0.0, 0.0, 0.0, kAxisLength}};
}

std::vector<AxisMark> MajorAxisMarks(int axisStartMass)
{
    std::vector<AxisMark> marks;
    for (int k = 0; k < kMajorTickCount; ++k) {
        const double x = kFirstBarX + kMajorTickSpacing * k;
        // In int, not 16 bits: a start mass near 32767 still gets its labels.
        marks.push_back({{x, 0.0, x, kMajorTickBottom}, x - kLabelShiftLeft, kLabelTop,
                         AxisLabelText(axisStartMass + kMassesPerMajorTick * k)});
    }
    return marks;
}

std::vector<PlotLine> MinorTicks()
{
    std::vector<PlotLine> ticks;
    for (int k = 0; k < kMinorTickCount; ++k) {
        const double x = kFirstBarX + kUnitsPerMass * k;
        ticks.push_back({x, 0.0, x, kMinorTickBottom});
    }
    return ticks;
}

std::string AxisLabelText(int mass)
{
    const std::string digits = NumberToText(mass, '.');
    return (mass < 0 ? digits : " " + digits) + " ";
}

// In kSpectrumScale top is above bottom, so the y divisor is negative and a larger y lands higher
// up: on 600 pixels, y = 0 gives -110 * 600 / -120 = 550. Opposite edges must differ.
PixelPoint UserToPixel(const PlotScale& scale, double x, double y, int widthPixels, int heightPixels)
{
    return {(x - scale.left) * widthPixels / (scale.right - scale.left),
            (y - scale.top) * heightPixels / (scale.bottom - scale.top)};
}

std::vector<LabeledBar> LabeledBars(const std::vector<MixtureValue>& values, std::int16_t BaseMass)
{
    std::vector<LabeledBar> bars;
    // Values of 0 or less, and NaN, get no bar, so the result can be shorter than the input.
    for (const MixtureValue& v : values)
        if (v.value > 0)
            bars.push_back({MixtureBarX(v.mass, BaseMass), static_cast<float>(v.value)});
    return bars;
}
