#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How the words of a command line are told apart: a word that starts with "--",
// or with "-" and a letter, is an option ("--table", "-h"); every other word is
// a value: "-" alone (standard input) and negative numbers ("-5", "-.5", "-3.2")
// too. The word "--" ends the options: each word after it is a value.
bool IsOptionWord(std::string_view word);

// An option that a command accepts: a flag such as "--exact", or an option with
// a value, given as the next word or after "=" ("--table FILE", "--table=FILE").
struct KnownOption {
    std::string_view name;
    std::string_view valueName;  // "FILE" for --table FILE; empty for a flag
    int maxGiven = 1;            // how often an option with a value may be given
};

// The options found among a command's words and the values, in their order.
struct ScannedWords {
    std::map<std::string, std::string, std::less<>> options;  // name to value; "" for a flag
    std::map<std::string, std::vector<std::string>, std::less<>> given;  // name to every value, in order
    std::vector<std::string> values;

    bool has(std::string_view name) const;
    // The option's value, nullopt when it was not given.
    std::optional<std::string> value(std::string_view name) const;
    // The option's value, or fallback when it was not given.
    std::string valueOr(std::string_view name, std::string fallback) const;
    // Every value the option was given, in order; none when it was not given.
    std::vector<std::string> every(std::string_view name) const;
};

// The whole number that option gives, in lowest ... highest, decimal digits
// only; nullopt when it is not given. Throws UsageError for any other value:
// "--width needs a whole number of pixels in 100 ... 10000, not "640px"" with
// unit " of pixels".
std::optional<int> WholeNumberOption(const ScannedWords& scanned, std::string_view option, int lowest, int highest,
                                     std::string_view unit = {});
std::optional<std::uint64_t> WholeNumberOption(const ScannedWords& scanned, std::string_view option,
                                               std::uint64_t lowest, std::uint64_t highest,
                                               std::string_view unit = {});

// Options may stand anywhere among the words. Throws UsageError for an option
// that known does not hold, an option without its value (or with an empty one,
// or a word that is an option), a value given to a flag, and an option with a
// value given more often than its maxGiven.
ScannedWords ScanWords(std::span<const std::string> words, std::span<const KnownOption> known);

// The position of the first value among words, such as a command's name after
// options of the program ("--table F native ..." gives 2); words.size() when
// there is none. Throws UsageError as ScanWords does for the options before it.
std::size_t FirstValuePosition(std::span<const std::string> words, std::span<const KnownOption> known);
