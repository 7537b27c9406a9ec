#include "quantity_summary.h"

#include "quantile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

// Two order statistics of the interpolation, and one for the rounding of (n - 1) p.
constexpr std::size_t kTailMargin = 3;

// Keeps value among the `tail` values of a heap ordered by `before`: the
// smallest of them when before is std::less, the largest when std::greater.
template <typename Before>
void keep(std::vector<double>& heap, std::size_t tail, double value, Before before)
{
    if (heap.size() < tail) {
        heap.push_back(value);
        std::push_heap(heap.begin(), heap.end(), before);
    } else if (tail > 0 && before(value, heap.front())) {
        std::pop_heap(heap.begin(), heap.end(), before);
        heap.back() = value;
        std::push_heap(heap.begin(), heap.end(), before);
    }
}

}  // namespace

QuantitySummary::QuantitySummary(double centre, std::size_t tail) : centre_(centre), tail_(tail) {}

void QuantitySummary::add(double value)
{
    ++count_;
    const double deviation = value - centre_;
    deviations_.add(deviation);
    squares_.add(deviation * deviation);
    keep(lowest_, tail_, value, std::less<double>());
    keep(highest_, tail_, value, std::greater<double>());
}

double QuantitySummary::mean() const
{
    return centre_ + deviations_.value() / static_cast<double>(count_);
}

double QuantitySummary::sampleSd() const
{
    const double n = static_cast<double>(count_);
    const double sum = deviations_.value();
    return std::sqrt(std::max(0.0, (squares_.value() - sum * sum / n) / (n - 1)));
}

double QuantitySummary::quantile(double p) const
{
    std::vector<double> ascending = lowest_;
    std::sort(ascending.begin(), ascending.end());
    std::vector<double> descending = highest_;
    std::sort(descending.begin(), descending.end(), std::greater<double>());
    // The i-th smallest of all count_ values (from 0): every value is among
    // both heaps while there are no more than the tail.
    const auto order = [&](std::size_t i) -> double {
        if (i < ascending.size())
            return ascending[i];
        const std::size_t fromTop = count_ - 1 - i;
        if (fromTop < descending.size())
            return descending[fromTop];
        throw std::logic_error("a quantile beyond the kept values of a replicate summary");
    };
    return Type7Quantile(count_, p, order);
}

double QuantitySummary::largest(std::size_t rank) const
{
    if (rank == 0 || rank > highest_.size())
        throw std::logic_error("a rank beyond the kept values of a replicate summary");
    std::vector<double> descending = highest_;
    std::nth_element(descending.begin(), descending.begin() + static_cast<std::ptrdiff_t>(rank - 1), descending.end(),
                     std::greater<double>());
    return descending[rank - 1];
}

std::size_t QuantitySummary::BytesFor(std::size_t tail)
{
    return sizeof(QuantitySummary) + 2 * tail * sizeof(double);
}

std::size_t ReplicateTailSize(int replicates, double p)
{
    const double share = std::min(p, 1 - p);
    return static_cast<std::size_t>(share * (replicates - 1)) + kTailMargin;
}
