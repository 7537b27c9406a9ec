/*
 * Writes a cluster as one run of bytes and reads it back. Writer appends each field to a growing
 * string, Reader takes them off the front of a view in turn. No names or tags are stored, so
 * PackCluster and UnpackCluster must go through the same fields in the same order and with the
 * same types; a change to one needs the matching change in the other. Numbers, flags and enums are
 * stored as they lie in memory, so the bytes suit only a program with the same type sizes and byte
 * order.
 */
#include "packed_cluster.h"

#include "precondition.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

class Writer {
public:
    template <typename T>
    void value(T x)
    {
        // Copying raw bytes is meaningful only for such types: a std::string passed here would
        // store its pointers instead of its characters.
        static_assert(std::is_trivially_copyable_v<T>);
        text_.append(reinterpret_cast<const char*>(&x), sizeof x);
    }
    // Counts take 4 bytes whatever the size of std::size_t, so a count must stay below 2^32.
    void size(std::size_t n) { value(static_cast<std::uint32_t>(n)); }
    void string(std::string_view s)
    {
        size(s.size());
        text_.append(s);
    }
    void doubles(const std::vector<double>& values)
    {
        // The count goes first, so that the reader knows where the numbers end: three doubles take
        // 4 + 24 = 28 bytes, an empty vector 4.
        size(values.size());
        if (!values.empty())  // data() of an empty vector may be null
            text_.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
    }
    // Moves the bytes out without copying them, so it is the last call on a Writer.
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

class Reader {
public:
    // Keeps a view only: the packed bytes must outlive the Reader.
    explicit Reader(std::string_view text) : text_(text) {}

    template <typename T>
    T value()
    {
        T x;
        // Checked before the copy, so that a read never runs past the end of the text.
        ISOTOPE_EXPECTS(at_ + sizeof x <= text_.size());
        // The fields are packed without padding, so the bytes at at_ may not be aligned for T;
        // memcpy copes with that where a cast pointer would not.
        std::memcpy(&x, text_.data() + at_, sizeof x);
        at_ += sizeof x;
        return x;
    }
    std::size_t size() { return value<std::uint32_t>(); }
    std::string string()
    {
        // "ala" was written as 7 bytes, a count of 3 and its characters, and at_ moves past both
        // parts.
        const std::size_t n = size();
        ISOTOPE_EXPECTS(at_ + n <= text_.size());
        std::string s(text_.substr(at_, n));
        at_ += n;
        return s;
    }
    std::vector<double> doubles()
    {
        std::vector<double> values(size());
        const std::size_t bytes = values.size() * sizeof(double);
        ISOTOPE_EXPECTS(at_ + bytes <= text_.size());
        if (bytes > 0)  // data() of an empty vector may be null, which memcpy must not get
            std::memcpy(values.data(), text_.data() + at_, bytes);
        at_ += bytes;
        return values;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::string PackCluster(const BatchCluster& cluster)
{
    Writer out;
    for (const std::string* text : {&cluster.sample, &cluster.metabolite, &cluster.derivative,
                                     &cluster.molecule.formula, &cluster.molecule.derivative,
                                     &cluster.molecule.fragment, &cluster.molecule.neutralLoss})
        out.string(*text);
    out.value(cluster.peakGroup);
    out.value(cluster.molecule.labelable.has_value());
    // Written even when there is no count, as 0, so that the reader takes the same bytes in either
    // case; the flag before it tells a real 0 from none.
    out.value(cluster.molecule.labelable.value_or(0));
    out.doubles(cluster.measured);
    out.value(cluster.outcome);
    out.value(cluster.correction.has_value());
    // These fields are present only after a true flag, and UnpackCluster branches on the same
    // flag.
    if (cluster.correction) {
        const ClusterCorrection& correction = *cluster.correction;
        out.doubles(correction.amounts);
        out.doubles(correction.fractions);
        out.size(correction.meanEnrichments.size());
        for (std::size_t t = 0; t < correction.meanEnrichments.size(); ++t) {
            out.value(correction.meanEnrichments[t].has_value());
            out.value(correction.meanEnrichments[t].value_or(0));
        }
        out.doubles(correction.residua);
        out.value(correction.misfit);
        out.value(correction.productMeanEnrichment.has_value());
        out.value(correction.productMeanEnrichment.value_or(0));
    }
    for (const std::vector<std::string>* lines : {&cluster.problems, &cluster.notes, &cluster.warnings}) {
        out.size(lines->size());
        for (const std::string& line : *lines)
            out.string(line);
    }
    out.size(cluster.problemOrigins.size());
    for (const ProblemOrigin& origin : cluster.problemOrigins) {
        out.value(origin.causeAt);
        out.value(origin.line);
    }
    return out.take();
}

BatchCluster UnpackCluster(std::string_view packed)
{
    Reader in(packed);
    BatchCluster cluster;
    // The order is that of PackCluster's list. As all seven are strings, swapping two would pass
    // every check and silently exchange their contents.
    for (std::string* text : {&cluster.sample, &cluster.metabolite, &cluster.derivative, &cluster.molecule.formula,
                              &cluster.molecule.derivative, &cluster.molecule.fragment, &cluster.molecule.neutralLoss})
        *text = in.string();
    // The type is named in each call because it decides how many bytes are taken; a wrong width
    // here would shift every field after it.
    cluster.peakGroup = in.value<std::uint32_t>();
    const bool labelable = in.value<bool>();
    const int labelableAtoms = in.value<int>();
    if (labelable)
        cluster.molecule.labelable = labelableAtoms;
    cluster.measured = in.doubles();
    cluster.outcome = in.value<ClusterOutcome>();
    if (in.value<bool>()) {
        ClusterCorrection& correction = cluster.correction.emplace();
        correction.amounts = in.doubles();
        correction.fractions = in.doubles();
        const std::size_t tracers = in.size();
        for (std::size_t t = 0; t < tracers; ++t) {
            // Flag and number are both read before the flag is looked at: an absent mean still has
            // its 0 in the bytes, and skipping it would misplace the next read.
            const bool mean = in.value<bool>();
            const double meanEnrichment = in.value<double>();
            correction.meanEnrichments.push_back(mean ? std::optional(meanEnrichment) : std::nullopt);
        }
        correction.residua = in.doubles();
        correction.misfit = in.value<double>();
        const bool product = in.value<bool>();
        const double productMean = in.value<double>();
        if (product)
            correction.productMeanEnrichment = productMean;
    }
    for (std::vector<std::string>* lines : {&cluster.problems, &cluster.notes, &cluster.warnings}) {
        lines->resize(in.size());
        for (std::string& line : *lines)
            line = in.string();
    }
    cluster.problemOrigins.resize(in.size());
    for (ProblemOrigin& origin : cluster.problemOrigins) {
        origin.causeAt = in.value<std::uint32_t>();
        origin.line = in.value<std::uint32_t>();
    }
    return cluster;
}
