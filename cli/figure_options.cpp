/*
 * Splits the words of a plot command between the drawing and the calculation. FigureOptionsOf
 * reads and checks what concerns the figure, and WordsWithoutFigureOptions writes the remaining
 * words out again for the parser of the calculating command. Both work from the same scanned words
 * and leave them unchanged, so their order does not matter.
 */
#include "figure_options.h"

#include "commands.h"
#include "message_text.h"
#include "option_table.h"

#include <algorithm>
#include <optional>

namespace {

constexpr const char* kEndOfOptions = "--";
constexpr char kFolderMark = '/';
constexpr const char* kImageStem = "figure.";  // --image's value as the extension of a name
constexpr const char* kDefaultImage = "svg";

// The size option's value, or fallback when it was not given.
int side(const ScannedWords& scanned, std::string_view option, int fallback)
{
    return WholeNumberOption(scanned, option, kSmallestFigureSide, kLargestFigureSide, " of pixels").value_or(fallback);
}

// Asks the table of plot's options itself, so an option added there is also kept from the
// calculating command without a second list.
bool isFigureOption(std::string_view name)
{
    const std::span<const KnownOption> figureOptions = CommandOptions("plot");
    return std::any_of(figureOptions.begin(), figureOptions.end(),
                       [&](const KnownOption& option) { return option.name == name; });
}

}  // namespace

FigureOptions FigureOptionsOf(const ScannedWords& scanned)
{
    const std::optional<std::string> output = scanned.value("-o");
    if (!output)
        throw UsageError{"plot needs -o FILE, the figure's file name ending in .svg or .png (or -o DIR/ for a "
                         "folder of figures)"};
    FigureOptions options;
    options.output = *output;
    options.toFolder = output->back() == kFolderMark;
    const std::optional<std::string> image = scanned.value("--image");
    if (options.toFolder) {
        // Puts the value behind a made-up stem, so "png" is judged as "figure.png" by the same
        // function that judges real file names.
        const std::optional<FigureFormat> format = FigureFormatOf(kImageStem + image.value_or(kDefaultImage));
        // The image can be read here without a test: the default svg is a known format, so a
        // failure means that --image was given.
        if (!format)
            throw UsageError{"--image takes svg or png, not " + InputExcerpt(*image)};
        options.format = *format;
    } else {
        // Refused rather than ignored, as the file's extension already settles the format and the
        // two could disagree.
        if (image)
            throw UsageError{"--image chooses the format of a folder of figures (-o DIR/); the extension of -o "
                             "FILE chooses it for one file"};
        const std::optional<FigureFormat> format = FigureFormatOf(*output);
        if (!format)
            throw UsageError{"plot writes SVG or PNG: the file name " + PathForMessage(*output)
                             + " must end in .svg or .png, or end in / for a folder of figures"};
        options.format = *format;
    }
    options.title = scanned.value("--title");
    options.sample = scanned.value("--sample");
    options.metabolite = scanned.value("--metabolite");
    options.groupBy = scanned.value("--group-by");
    options.stacked = scanned.has("--stacked");
    options.heatMap = scanned.has("--heat-map");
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
        // An empty value marks a flag, which is written as its bare name. Other options are joined
        // with "=", so that a value such as -1 stays attached: --charge -1 becomes the single word
        // "--charge=-1".
        if (value.empty())
            words.push_back(name);
        else
            for (const std::string& given : scanned.every(name))  // --tracer may be given twice
                words.push_back(name + "=" + given);
    }
    // Added even when no values follow. It keeps a measured value such as -3.5 from being taken
    // for an option when the words are scanned again.
    words.push_back(kEndOfOptions);
    words.insert(words.end(), scanned.values.begin(), scanned.values.end());
    return words;
}
