#include "figure_options.h"

#include "commands.h"
#include "number_text.h"

#include <charconv>
#include <optional>

namespace {

constexpr char kDecimalMark = '.';

std::string rangeText()
{
    return NumberToText(kSmallestFigureSide, kDecimalMark) + " ... " + NumberToText(kLargestFigureSide, kDecimalMark);
}

int parseSide(const std::string& option, const std::string& word)
{
    int pixels = 0;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, pixels);
    if (word.empty() || error != std::errc() || stop != end || pixels < kSmallestFigureSide
        || pixels > kLargestFigureSide)
        throw UsageError{option + " needs a whole number of pixels in " + rangeText() + ", not \"" + word + "\""};
    return pixels;
}

// The word after words[i], taken out together with it.
std::string takeValue(std::vector<std::string>& words, std::size_t i, const std::string& missing)
{
    if (i + 1 >= words.size())
        throw UsageError{missing};
    std::string value = words[i + 1];
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i), words.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    return value;
}

}  // namespace

FigureOptions TakeFigureOptions(std::vector<std::string>& words)
{
    FigureOptions options;
    std::optional<std::string> output;
    const std::string sizeNeeds = " needs a number of pixels (" + rangeText() + ")";
    for (std::size_t i = 0; i < words.size();) {
        const std::string word = words[i];
        if (word == "-o" || word == "--output")
            output = takeValue(words, i, word + " needs the figure's file name, ending in .svg or .png");
        else if (word == "--width")
            options.size.width = parseSide(word, takeValue(words, i, word + sizeNeeds));
        else if (word == "--height")
            options.size.height = parseSide(word, takeValue(words, i, word + sizeNeeds));
        else
            ++i;
    }
    if (!output)
        throw UsageError{"plot needs -o FILE, the figure's file name ending in .svg or .png"};
    const std::optional<FigureFormat> format = FigureFormatOf(*output);
    if (!format)
        throw UsageError{"plot writes SVG or PNG: the file name " + *output + " must end in .svg or .png"};
    options.output = *output;
    options.format = *format;
    return options;
}
