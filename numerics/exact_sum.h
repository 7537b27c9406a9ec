#pragma once

#include <array>
#include <cstdint>

// A sum of doubles held exactly, as an integer multiple of the smallest
// double: the same numbers give the same sum in any order, which lets threads
// that hand in a run's values in different orders agree bit for bit.
class ExactSum {
public:
    // Adds x. @pre x is finite.
    void add(double x);
    // The sum, rounded to a double: within one unit in its last place, the
    // same for the same terms whatever their order. Beyond the range of a
    // double it is infinite.
    double value() const;

private:
    // 32 bits of the sum per limb, limb i worth 2^(32 i - kLowestBit); a
    // limb takes 2^31 additions of 32 bits before its carry must move on.
    static constexpr int kLimbBits = 32;
    static constexpr int kLowestBit = 1088;  // a multiple of 32 below the smallest double's 2^-1074
    static constexpr int kLimbs = 68;        // up to 2^(68 * 32 - 1088) = 2^1088: 2^64 terms of up to 2^1024
    static constexpr std::uint64_t kAddsBeforeCarry = std::uint64_t{1} << 30;

    void carry();

    std::array<std::int64_t, kLimbs> limbs_{};
    std::uint64_t adds_ = 0;  // since the last carry
};
