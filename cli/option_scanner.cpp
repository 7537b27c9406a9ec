/*
 * Splits the words of a command line into options and values. ScanWords walks the words from left
 * to right and hands each option word to scanOption, which looks its name up in the caller's list,
 * takes its value and returns where the walk goes on. FirstValuePosition makes the same walk but
 * stops at the first value. The WholeNumberOption overloads later read a number out of the scanned
 * result. Words that break the rules end in a UsageError.
 */
#include "option_scanner.h"

#include "commands.h"
#include "message_text.h"
#include "model_checks.h"


namespace {

constexpr std::string_view kEndOfOptions = "--";

// ASCII letters only, whatever the locale.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

const KnownOption* findOption(std::string_view name, std::span<const KnownOption> known)
{
    for (const KnownOption& option : known)
        if (option.name == name)
            return &option;
    return nullptr;
}

// One option of words at position i with its value; next is where the words
// after it start.
struct ScannedOption {
    // Points into the caller's known, so it is valid only as long as that list.
    const KnownOption* known;
    std::string value;
    std::size_t next;
};

ScannedOption scanOption(std::span<const std::string> words, std::size_t i, std::span<const KnownOption> known)
{
    const std::string& word = words[i];
    const std::size_t equals = word.find('=');
    // Without a '=', equals is npos and substr gives the whole word. The first '=' splits, so
    // --tracer=C=X has the name --tracer and the value C=X.
    const std::string_view name = std::string_view(word).substr(0, equals);
    const KnownOption* match = findOption(name, known);
    if (match == nullptr)
        throw UsageError{"unknown option " + InputExcerpt(word) + " (put -- before values that start with -)"};
    const std::string shownName(match->name);
    if (match->valueName.empty()) {
        if (equals != std::string::npos)
            throw UsageError{shownName + " takes no value"};
        return {match, {}, i + 1};
    }
    const std::string needs = shownName + " needs " + std::string(match->valueName);
    if (equals != std::string::npos) {
        if (equals + 1 == word.size())
            throw UsageError{needs};
        return {match, word.substr(equals + 1), i + 1};
    }
    // An option word is refused as a value, so --table --exact reports the missing FILE. -5
    // passes; a value such as -x needs the form with '='.
    if (i + 1 >= words.size() || words[i + 1].empty() || IsOptionWord(words[i + 1]) || words[i + 1] == kEndOfOptions)
        throw UsageError{needs};
    return {match, words[i + 1], i + 2};
}

template <typename Whole>
std::optional<Whole> wholeNumber(const ScannedWords& scanned, std::string_view option, Whole lowest, Whole highest,
                                 std::string_view unit)
{
    // For an option given several times this is its first value.
    const std::optional<std::string> text = scanned.value(option);
    if (!text)
        return std::nullopt;
    const SettingCheck<Whole> checked = CheckWholeNumber(*text, lowest, highest, unit);
    if (!checked.value)
        throw UsageError{std::string(option) + " " + checked.needs};
    return checked.value;
}

}  // namespace

std::optional<int> WholeNumberOption(const ScannedWords& scanned, std::string_view option, int lowest, int highest,
                                     std::string_view unit)
{
    return wholeNumber(scanned, option, lowest, highest, unit);
}

std::optional<std::uint64_t> WholeNumberOption(const ScannedWords& scanned, std::string_view option,
                                               std::uint64_t lowest, std::uint64_t highest, std::string_view unit)
{
    return wholeNumber(scanned, option, lowest, highest, unit);
}

bool IsOptionWord(std::string_view word)
{
    // The word "--" passes this test too, so ScanWords and FirstValuePosition compare with
    // kEndOfOptions first.
    return word.size() >= 2 && word[0] == '-' && (word[1] == '-' || isLetter(word[1]));
}

bool ScannedWords::has(std::string_view name) const
{
    return options.find(name) != options.end();
}

std::optional<std::string> ScannedWords::value(std::string_view name) const
{
    const auto found = options.find(name);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> ScannedWords::every(std::string_view name) const
{
    const auto found = given.find(name);
    return found == given.end() ? std::vector<std::string>{} : found->second;
}

std::string ScannedWords::valueOr(std::string_view name, std::string fallback) const
{
    return value(name).value_or(std::move(fallback));
}

ScannedWords ScanWords(std::span<const std::string> words, std::span<const KnownOption> known)
{
    ScannedWords scanned;
    std::size_t i = 0;
    while (i < words.size()) {
        if (words[i] == kEndOfOptions) {
            // The + 1 leaves out the "--" itself; a second one behind it is kept as a value.
            scanned.values.insert(scanned.values.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                  words.end());
            break;
        }
        if (!IsOptionWord(words[i])) {
            scanned.values.push_back(words[i++]);
            continue;
        }
        ScannedOption option = scanOption(words, i, known);
        const std::string name(option.known->name);
        std::vector<std::string>& given = scanned.given[name];
        // Counted before this value is added: with maxGiven 1 a second --table finds size 1 and
        // throws. A flag has no valueName and may be repeated.
        if (!option.known->valueName.empty() && static_cast<int>(given.size()) >= option.known->maxGiven)
            throw UsageError{name + (option.known->maxGiven == 1 ? std::string(" is given twice")
                                                                 : " is given more than "
                                                                       + std::to_string(option.known->maxGiven)
                                                                       + " times")};
        given.push_back(option.value);
        // emplace leaves an existing entry alone, so options keeps the first value while given
        // holds them all.
        scanned.options.emplace(name, std::move(option.value));
        i = option.next;
    }
    return scanned;
}

std::size_t FirstValuePosition(std::span<const std::string> words, std::span<const KnownOption> known)
{
    std::size_t i = 0;
    // maxGiven is not checked on this walk.
    while (i < words.size() && words[i] != kEndOfOptions && IsOptionWord(words[i]))
        i = scanOption(words, i, known).next;
    // For "-- native" the result is 1; with nothing behind the "--" it is words.size().
    if (i < words.size() && words[i] == kEndOfOptions)
        ++i;
    return i;
}
