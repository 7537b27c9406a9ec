/*
 * Reads the ways an isotopologue may be named and puts into words why a name cannot be used.
 * readElMavenLabel knows isotopes but not tracers; ElMavenLabelCounts matches the elements it
 * finds to the run's tracers, and TracerPosition, PeakNameOf and NamesPeak build on that.
 * TracerPosition only returns nullopt for a name it refuses. PositionProblem goes over the same
 * text again to find the reason, so the two have to accept the same forms.
 */
#include "isotopologue_names.h"

#include "label_grid.h"

#include "message_text.h"
#include "number_text.h"
#include "pattern.h"
#include "tsv_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace {

// "C13", "N15", "D" ...: how El-MAVEN names the isotope a label counts, and
// the element it is of.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kLabelIsotopes = {{
    {"C13", "C"},
    {"N15", "N"},
    {"D2", "H"},
    {"H2", "H"},
    {"D", "H"},
    {"O18", "O"},
    {"S34", "S"},
}};
constexpr std::string_view kLabelWord = "-label-";
constexpr std::string_view kParentWord = "PARENT";
constexpr char kCountSeparator = '-';
constexpr char kMergedSeparator = '/';  // between the names of a merged peak

// An El-MAVEN label read as the elements it counts and their counts; an
// unlabeled parent ("C12 PARENT") counts none. nullopt for other text.
struct ElMavenLabel {
    // Runs in step with counts: counts[i] is the number of labeled atoms of elements[i]. The views
    // point at the literals of kLabelIsotopes, so they stay valid after the text read is gone.
    std::vector<std::string_view> elements;
    std::vector<int> counts;
};

std::optional<ElMavenLabel> readElMavenLabel(std::string_view text)
{
    text = TrimBlanks(text);
    ElMavenLabel label;
    const std::size_t blank = text.find(' ');
    // What stands before the blank is not looked at; the empty label returned here makes each
    // tracer's count 0.
    if (blank != std::string_view::npos && SameColumnName(TrimBlanks(text.substr(blank)), kParentWord))
        return label;
    const std::size_t word = text.find(kLabelWord);
    if (word == std::string_view::npos || word == 0)
        return std::nullopt;
    for (std::string_view isotopes = text.substr(0, word); !isotopes.empty();) {
        // Takes the first match, so D2 has to stand before D in the table: with D first, D2 would
        // leave a 2 that no entry begins with, and the label would be refused.
        const auto found = std::find_if(kLabelIsotopes.begin(), kLabelIsotopes.end(),
                                        [&](const auto& isotope) { return isotopes.starts_with(isotope.first); });
        if (found == kLabelIsotopes.end())
            return std::nullopt;
        label.elements.push_back(found->second);
        isotopes.remove_prefix(found->first.size());
    }
    std::string_view counts = text.substr(word + kLabelWord.size());
    for (std::size_t i = 0; i < label.elements.size(); ++i) {
        // Each count but the last ends at a separator; the last takes all that is left.
        // C13N15-label-2-1 thus gives C 2 and N 1, while in C13-label-1-2 the last count is the
        // text 1-2 and the label is refused.
        const std::size_t end = i + 1 < label.elements.size() ? counts.find(kCountSeparator) : counts.size();
        const std::string_view digits = counts.substr(0, end);
        int count = 0;
        const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
        if (!AllDigits(digits) || error != std::errc() || stop != digits.data() + digits.size())
            return std::nullopt;
        label.counts.push_back(count);
        counts.remove_prefix(end == std::string_view::npos ? counts.size() : std::min(counts.size(), end + 1));
        if (end == std::string_view::npos && i + 1 < label.elements.size())
            return std::nullopt;
    }
    if (!counts.empty())
        return std::nullopt;
    return label;
}

}  // namespace

std::optional<std::vector<int>> ElMavenLabelCounts(std::string_view text, const std::vector<Tracer>& tracers)
{
    const std::optional<ElMavenLabel> label = readElMavenLabel(text);
    if (!label)
        return std::nullopt;
    std::vector<int> counts(tracers.size(), 0);
    for (std::size_t i = 0; i < label->elements.size(); ++i) {
        const auto tracer = std::find_if(tracers.begin(), tracers.end(),
                                         [&](const Tracer& t) { return t.element == label->elements[i]; });
        if (tracer == tracers.end())
            return std::nullopt;
        // Adds instead of assigning, because a label may name one element twice: DH2-label-1-2
        // gives H 1 + 2 = 3. A tracer the label does not name keeps its 0.
        counts[static_cast<std::size_t>(tracer - tracers.begin())] += label->counts[i];
    }
    return counts;
}

std::string LabelTracersProblem(std::string_view text, const std::vector<Tracer>& tracers)
{
    const std::optional<ElMavenLabel> label = readElMavenLabel(text);
    if (!label)
        return {};
    for (const std::string_view element : label->elements)
        if (std::none_of(tracers.begin(), tracers.end(), [&](const Tracer& t) { return t.element == element; }))
            return "the label " + QuotedExcerpt(TrimBlanks(text)) + " counts labeled atoms of "
                   + std::string(element) + ", which is no tracer of this correction (" + TracerElementList(tracers)
                   + "): give a --tracer for every element the file labels.";
    return {};
}

std::optional<std::size_t> TracerPosition(std::string_view text, const Tracer& tracer)
{
    text = TrimBlanks(text);
    std::string_view digits = text;
    // M+2, M2 and 2 all leave 2. A lone M leaves nothing, which AllDigits refuses, and goes on to
    // be tried as a label.
    if (!text.empty() && (text.front() == 'M' || text.front() == 'm'))
        digits.remove_prefix(text.size() > 1 && text[1] == '+' ? 2 : 1);
    std::size_t position = 0;
    if (AllDigits(digits)) {
        const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), position);
        if (error != std::errc() || position > static_cast<std::size_t>(kMaxPatternRows))
            return std::nullopt;
        return position;
    }
    // Only this tracer is passed, so a label that counts another element gives nullopt, and counts
    // has exactly one entry.
    const std::optional<std::vector<int>> counts = ElMavenLabelCounts(text, {tracer});
    if (!counts || counts->front() > kMaxPatternRows)
        return std::nullopt;
    return static_cast<std::size_t>(counts->front());
}

std::string PeakNameOf(std::string_view text, const std::vector<Tracer>& tracers)
{
    const std::optional<std::vector<int>> counts = ElMavenLabelCounts(text, tracers);
    if (!counts)
        return std::string(TrimBlanks(text));
    std::vector<PatternTracer> named;
    for (const Tracer& tracer : tracers)
        named.push_back({tracer.element, tracer.labelSymbol});
    return LabelName(named, *counts);
}

bool NamesPeak(std::string_view text, const std::vector<Tracer>& tracers)
{
    text = TrimBlanks(text);
    if (ElMavenLabelCounts(text, tracers))
        return true;
    if (text.empty())
        return false;
    // Each name of a merged peak has to count every tracer, in the tracers' order: for C and N,
    // C2N1/C1N2 is accepted, but C2 and N1C2 are not. As the loop also runs with start at the
    // size, a name missing after a last slash is refused.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(kMergedSeparator, start), text.size());
        std::string_view part = text.substr(start, end - start);
        for (const Tracer& tracer : tracers) {
            if (!part.starts_with(tracer.element))
                return false;
            part.remove_prefix(tracer.element.size());
            const std::size_t digits = std::min(part.find_first_not_of("0123456789"), part.size());
            if (digits == 0)
                return false;
            part.remove_prefix(digits);
        }
        if (!part.empty())
            return false;
        start = end + 1;
    }
    return true;
}

// Meant for text that TracerPosition has refused: it does not test the limit itself, and would say
// of a good 2 that it lies beyond the last isotopologue.
std::string PositionProblem(std::string_view text, const Tracer& tracer)
{
    const std::string quoted = QuotedExcerpt(TrimBlanks(text));
    if (TrimBlanks(text).empty())
        return "the isotopologue is empty: write k, M+k or Mk for M+k (0, M+1, M2 ...).";
    // Has to come before the limit's message, which would otherwise be given for a label of an
    // element that is not the tracer.
    if (std::string problem = LabelTracersProblem(text, {tracer}); !problem.empty())
        return problem;
    std::string_view digits = TrimBlanks(text);
    if (digits.front() == 'M' || digits.front() == 'm')
        digits.remove_prefix(digits.size() > 1 && digits[1] == '+' ? 2 : 1);
    if (AllDigits(digits) || readElMavenLabel(text))
        return quoted + " lies beyond M+" + std::to_string(kMaxPatternRows) + ", the last isotopologue a cluster may have.";
    return quoted + " is not an isotopologue: write k, M+k or Mk for M+k (0, M+1, M2 ...), or label it as El-MAVEN "
                    "does (C12 PARENT, C13-label-1 ...).";
}

bool AllDigits(std::string_view text)
{
    // Empty text has to be tested apart: all_of is true for it, and a bare M would then pass for a
    // number.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string TracerElementList(const std::vector<Tracer>& tracers)
{
    std::string elements;
    for (std::size_t t = 0; t < tracers.size(); ++t)
        elements += (t == 0 ? "" : ", ") + tracers[t].element;
    return elements;
}
