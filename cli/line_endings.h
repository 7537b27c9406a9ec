#pragma once

#include <string>
#include <string_view>

// The window's CR LF texts with plain line feeds, for terminals and files.
std::string ToLineFeeds(std::string_view text);
