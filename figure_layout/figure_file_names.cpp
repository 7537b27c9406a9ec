/*
 * Turns the names a figure shows into a file name stem, then numbers the stems that clash within
 * one folder. Lower-cased copies serve only for comparing; the names returned keep their capitals.
 */
#include "figure_file_names.h"

#include <set>

namespace {

constexpr char kPartJoint = '_';
constexpr char kReplacement = '_';
constexpr const char* kEmptyStem = "figure";
constexpr const char* kNumberJoint = "-";
constexpr int kFirstRepeat = 2;

// ASCII alone, whatever the locale says a letter is.
bool isSafe(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

std::string SafeFileStem(const std::vector<std::string>& parts)
{
    std::string stem;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!stem.empty())
            stem += kPartJoint;
        for (const char c : part)
            stem += isSafe(c) ? c : kReplacement;
    }
    // Only the first byte needs this: ".." becomes "_.", which is no longer the parent folder.
    if (!stem.empty() && stem.front() == '.')
        stem.front() = kReplacement;
    // Every byte is ASCII by now, so the cut cannot split a multi-byte character.
    if (stem.size() > kMaxFigureStemBytes)
        stem.resize(kMaxFigureStemBytes);
    return stem.empty() ? kEmptyStem : stem;
}

std::string AsciiLowerCase(std::string text)
{
    constexpr char kCaseStep = 'a' - 'A';
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + kCaseStep);
    return text;
}

std::vector<std::string> UniqueFileStems(const std::vector<std::string>& stems)
{
    // All stems are reserved before any number is given, so later ones count too: "a", "a", "a-2"
    // gives "a", "a-3", "a-2".
    std::set<std::string> taken;
    for (const std::string& stem : stems)
        taken.insert(AsciiLowerCase(stem));
    std::set<std::string> used;
    std::vector<std::string> unique;
    for (const std::string& stem : stems) {
        std::string name = stem;
        // A repeat's number must not take a name that another figure has by itself.
        for (int n = kFirstRepeat; used.count(AsciiLowerCase(name)) > 0 || (name != stem && taken.count(AsciiLowerCase(name)) > 0);
             ++n)
            name = stem + kNumberJoint + std::to_string(n);
        used.insert(AsciiLowerCase(name));
        unique.push_back(name);
    }
    return unique;
}
