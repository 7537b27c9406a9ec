#include "figure_options.h"

#include "commands.h"
#include "message_text.h"

#include <algorithm>
#include <optional>

namespace {

constexpr const char* kEndOfOptions = "--";

// The size option's value, or fallback when it was not given.
int side(const ScannedWords& scanned, std::string_view option, int fallback)
{
    return WholeNumberOption(scanned, option, kSmallestFigureSide, kLargestFigureSide, " of pixels").value_or(fallback);
}

bool isFigureOption(std::string_view name)
{
    return std::any_of(kFigureKnownOptions.begin(), kFigureKnownOptions.end(),
                       [&](const KnownOption& option) { return option.name == name; });
}

}  // namespace

FigureOptions FigureOptionsOf(const ScannedWords& scanned)
{
    const std::optional<std::string> output = scanned.value("-o");
    if (!output)
        throw UsageError{"plot needs -o FILE, the figure's file name ending in .svg or .png"};
    const std::optional<FigureFormat> format = FigureFormatOf(*output);
    if (!format)
        throw UsageError{"plot writes SVG or PNG: the file name " + PathForMessage(*output)
                         + " must end in .svg or .png"};
    FigureOptions options;
    options.output = *output;
    options.format = *format;
    options.size = {side(scanned, "--width", kDefaultFigureSize.width),
                    side(scanned, "--height", kDefaultFigureSize.height)};
    options.cut = scanned.has("--cut");
    if (options.cut && scanned.has("--exact"))
        throw UsageError{"plot takes --cut (the window's calculation) or --exact (the exact pattern, which "
                         "it draws anyway), not both"};
    return options;
}

std::vector<std::string> WordsWithoutFigureOptions(const ScannedWords& scanned)
{
    std::vector<std::string> words;
    for (const auto& [name, value] : scanned.options) {
        if (isFigureOption(name))
            continue;
        if (value.empty())
            words.push_back(name);
        else
            for (const std::string& given : scanned.every(name))  // --tracer may be given twice
                words.push_back(name + "=" + given);
    }
    words.push_back(kEndOfOptions);
    words.insert(words.end(), scanned.values.begin(), scanned.values.end());
    return words;
}
