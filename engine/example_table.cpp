#include "example_table.h"

#include "message_text.h"

#include <system_error>

namespace {

constexpr char kQuote = '\'';
constexpr const char* kEscapedQuote = "'\\''";  // end the quotes, a quoted ', quotes again
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;

// Set once at start-up by the front end; the engine only reads it.
std::filesystem::path& exampleTablePath()
{
    static std::filesystem::path path;
    return path;
}

}  // namespace

void SetExampleTablePath(const std::filesystem::path& example)
{
    exampleTablePath() = example;
}

std::optional<std::string> ShellQuoted(std::string_view text)
{
    std::string quoted(1, kQuote);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < kFirstPrintable || byte == kDelete)
            return std::nullopt;
        if (c == kQuote)
            quoted += kEscapedQuote;
        else
            quoted += c;
    }
    quoted += kQuote;
    return quoted;
}

std::string MissingTableHint(const std::filesystem::path& tablePath)
{
    const std::filesystem::path& example = exampleTablePath();
    std::error_code ignored;
    if (example.empty() || std::filesystem::exists(tablePath, ignored))
        return {};
    std::string hint = " The example table is at " + PathForMessage(example) + ".";
    // Absolute paths start with '/', so neither word can be taken for an option.
    const std::optional<std::string> from = ShellQuoted(std::filesystem::absolute(example, ignored).string());
    const std::optional<std::string> to = ShellQuoted(std::filesystem::absolute(tablePath, ignored).string());
#ifndef _WIN32
    if (from && to)
        hint += " Copy it into place with: cp " + *from + " " + *to;
#endif
    return hint;
}
