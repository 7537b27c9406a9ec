#pragma once

#include "nnls.h"

#include <cstddef>
#include <vector>

// (AᵀA)⁻¹ of a few linearly independent columns over `rows` rows (a column
// may stop short: the rows after it are 0), by Gauss-Jordan elimination of
// [AᵀA | I]: a way of its own to the figures of a least-squares fit.
inline std::vector<std::vector<double>> InverseGram(const MatrixColumns& a, std::size_t rows)
{
    const std::size_t p = a.size();
    const auto entry = [&](std::size_t column, std::size_t row) {
        return row < a[column].size() ? a[column][row] : 0.0;
    };
    std::vector<std::vector<double>> g(p, std::vector<double>(2 * p, 0.0));
    for (std::size_t r = 0; r < p; ++r) {
        for (std::size_t c = 0; c < p; ++c)
            for (std::size_t i = 0; i < rows; ++i)
                g[r][c] += entry(r, i) * entry(c, i);
        g[r][p + r] = 1;
    }
    for (std::size_t c = 0; c < p; ++c) {
        const double pivot = g[c][c];
        for (double& x : g[c])
            x /= pivot;
        for (std::size_t r = 0; r < p; ++r)
            if (r != c) {
                const double f = g[r][c];
                for (std::size_t k = 0; k < 2 * p; ++k)
                    g[r][k] -= f * g[c][k];
            }
    }
    std::vector<std::vector<double>> inverse(p);
    for (std::size_t r = 0; r < p; ++r)
        inverse[r].assign(g[r].begin() + static_cast<std::ptrdiff_t>(p), g[r].end());
    return inverse;
}
