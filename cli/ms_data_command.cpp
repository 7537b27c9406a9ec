#include "commands.h"

#include "calculation_error.h"
#include "line_endings.h"
#include "ms_data.h"

#include <array>
#include <fstream>
#include <optional>
#include <ostream>

namespace {

constexpr std::size_t kMsDataFileCount = 2;
constexpr std::size_t kReadChunkSize = 4096;

// The whole file as bytes; nullopt when it cannot be opened or read (a
// directory opens but fails on reading).
std::optional<std::string> readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return std::nullopt;
    // istream::read turns a failing read into badbit; the streambuf iterators
    // would let the exception escape.
    std::string text;
    std::array<char, kReadChunkSize> chunk{};
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return std::nullopt;
    return text;
}

}  // namespace

int RunMsData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != kMsDataFileCount)
        throw UsageError{"ms-data needs a native and a labeled file"};
    // Both columns are read before the native intensity at M is looked at.
    std::vector<std::string> columns;
    for (const std::string& path : args) {
        const std::optional<std::string> text = readTextFile(path);
        if (!text) {
            err << "isotope-pattern: cannot read " << path << '\n';
            return kExitCalculationFailed;
        }
        columns.push_back(ToCrLf(*text));
    }
    try {
        const MsDataResult result =
            CalculateFromMsDataTexts(columns[0], columns[1], kMsRowCount, '.');
        out << ToLineFeeds(result.report) << '\n';
        return kExitOk;
    } catch (const CalculationError& e) {
        err << "isotope-pattern: " << e.what() << '\n';
        return kExitCalculationFailed;
    }
}
