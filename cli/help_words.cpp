/*
 * Marks blanks as unbreakable and writes sizes in whole units of 1024 * 1024 bytes: 1,572,864
 * gives "1 MB".
 */
#include "help_words.h"

#include <algorithm>

namespace {

constexpr std::uintmax_t kMegabyte = 1024 * 1024;

}  // namespace

std::string KeptTogether(std::string text)
{
    std::replace(text.begin(), text.end(), ' ', kKeptBlank);
    return text;
}

std::string MegabytesText(std::uintmax_t bytes)
{
    return KeptTogether(std::to_string(bytes / kMegabyte) + " MB");
}
