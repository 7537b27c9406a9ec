#include "exact_sum.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kMantissaBits = std::numeric_limits<double>::digits;  // 53
constexpr std::int64_t kLimbMask = (std::int64_t{1} << 32) - 1;
// Limbs below the leading one that value() reads: 96 bits more than a double holds.
constexpr int kLimbsRead = 4;

}  // namespace

void ExactSum::add(double x)
{
    if (x == 0)
        return;
    int exponent = 0;
    const double fraction = std::frexp(x, &exponent);  // x = fraction * 2^exponent, 0.5 <= |fraction| < 1
    // x = mantissa * 2^(exponent - 53) with a whole mantissa; subnormals have
    // fewer digits but the same scale, down to 2^-1074.
    int scale = exponent - kMantissaBits;
    std::int64_t mantissa = static_cast<std::int64_t>(std::ldexp(fraction, kMantissaBits));
    if (scale < -1074) {
        mantissa >>= (-1074 - scale);  // the dropped bits are 0 for any double
        scale = -1074;
    }
    const int bit = scale + kLowestBit;
    const int limb = bit / kLimbBits;
    const int shift = bit % kLimbBits;
    const bool negative = mantissa < 0;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(negative ? -mantissa : mantissa);
    // magnitude << shift spans at most 53 + 31 bits: three limbs.
    const std::uint64_t low = (magnitude << shift) & static_cast<std::uint64_t>(kLimbMask);
    const std::uint64_t middle = (shift == 0 ? magnitude >> kLimbBits : magnitude >> (kLimbBits - shift))
                                 & static_cast<std::uint64_t>(kLimbMask);
    const std::uint64_t high = shift == 0 ? 0 : magnitude >> (2 * kLimbBits - shift);
    const std::int64_t sign = negative ? -1 : 1;
    limbs_[static_cast<std::size_t>(limb)] += sign * static_cast<std::int64_t>(low);
    limbs_[static_cast<std::size_t>(limb) + 1] += sign * static_cast<std::int64_t>(middle);
    limbs_[static_cast<std::size_t>(limb) + 2] += sign * static_cast<std::int64_t>(high);
    if (++adds_ >= kAddsBeforeCarry)
        carry();
}

void ExactSum::carry()
{
    for (std::size_t i = 0; i + 1 < limbs_.size(); ++i) {
        const std::int64_t over = limbs_[i] >> kLimbBits;  // arithmetic: rounds towards minus infinity
        limbs_[i] -= over * (std::int64_t{1} << kLimbBits);
        limbs_[i + 1] += over;
    }
    adds_ = 0;
}

double ExactSum::value() const
{
    ExactSum copy = *this;
    copy.carry();  // every limb but the last now in 0 .. 2^32 - 1; the last holds the sign
    bool negative = copy.limbs_.back() < 0;
    if (negative) {
        for (std::int64_t& limb : copy.limbs_)
            limb = -limb;
        copy.carry();
    }
    std::size_t top = copy.limbs_.size();
    while (top > 0 && copy.limbs_[top - 1] == 0)
        --top;
    if (top == 0)
        return 0;
    // The leading limbs, smallest first: each term is exact and the rounding
    // depends on the limbs alone, never on the order of the additions.
    double sum = 0;
    const std::size_t first = top > kLimbsRead ? top - kLimbsRead : 0;
    for (std::size_t i = first; i < top; ++i)
        sum += std::ldexp(static_cast<double>(copy.limbs_[i]),
                          static_cast<int>(i) * kLimbBits - kLowestBit);
    return negative ? -sum : sum;
}
