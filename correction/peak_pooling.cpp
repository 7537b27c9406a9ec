/*
 * Words the report's account of which isotopes each peak pools and which it resolves. The note
 * puts one sentence per peak after the limit, and each sentence splits the peak's single isotope
 * list in two by its pooled flag.
 */
#include "peak_pooling.h"

#include "correction_limit.h"

namespace {

// Keeps the list's order and gives an empty string when no isotope has the flag, which
// PoolingSentence tests to choose its wording.
std::string nameList(const std::vector<PooledIsotope>& isotopes, bool pooled)
{
    std::string list;
    for (const PooledIsotope& isotope : isotopes)
        if (isotope.pooled == pooled)
            list += (list.empty() ? "" : ", ") + isotope.name;
    return list;
}

}  // namespace

std::string PoolingSentence(const PeakPooling& peak)
{
    const std::string pooled = nameList(peak.isotopes, true);
    const std::string resolved = nameList(peak.isotopes, false);
    std::string sentence = "M+" + std::to_string(peak.position) + " ";
    sentence += pooled.empty() ? "holds " + peak.tracerIsotope + " alone"
                               : "pools " + peak.tracerIsotope + " with " + pooled;
    if (!resolved.empty())
        sentence += "; resolves " + resolved;
    return sentence;
}

std::string PoolingNote(double limit, const std::vector<PeakPooling>& peaks)
{
    std::string note = "Correction limit " + CorrectionLimitText(limit) + (peaks.empty() ? "." : ":");
    for (const PeakPooling& peak : peaks)
        note += " " + PoolingSentence(peak) + ".";
    return note;
}
