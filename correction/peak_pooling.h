#pragma once

#include <string>
#include <vector>

// Which isotopes of the other elements a high-resolution peak measures together
// with the tracer, and which it resolves, for the text report.

// One heavy isotope of an element other than the tracer's, substituted once.
struct PooledIsotope {
    std::string name;     // mass number and symbol: "15N", "2H", "34S"
    double offset = 0;    // its mass minus the centre of the peak it falls nearest to (u)
    bool pooled = false;  // within the correction limit of that centre
};

// The isotopes that fall nearest to position j (M+j).
struct PeakPooling {
    int position = 0;
    std::string tracerIsotope;            // the tracer at that position: "13C", "13C2"
    std::vector<PooledIsotope> isotopes;  // in the order the molecule first names their elements
};

// "M+1 pools 13C with 15N, 2H; resolves 33S"; "M+1 holds 13C alone; resolves
// 15N" when none is pooled, and "M+1 holds 13C alone" when there is none.
std::string PoolingSentence(const PeakPooling& peak);

// The report's line for one cluster: "Correction limit 4.74 mDa: M+1 pools 13C
// with 17O, 2H; resolves 15N. M+2 ..." (each PoolingSentence ended by a full stop).
std::string PoolingNote(double limit, const std::vector<PeakPooling>& peaks);
