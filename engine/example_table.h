#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The example isotope table of an installed program, which the message for a
// missing table names together with the one command that copies it into place.

// Sets where the running program's example table lies; empty (as at the start)
// when there is none. The front ends set it once at start-up.
void SetExampleTablePath(const std::filesystem::path& example);

// The sentences that the message for the missing table at tablePath ends with:
// " The example table is at /usr/share/.../QOB_Isotopetable.txt. Copy
// it into place with: cp '/usr/share/...' '/home/you/QOB_Isotopetable.txt'".
// Empty when no example table is set, and when a file is at tablePath (it cannot
// be read, and a copy would replace it). The command is left out when a path
// cannot be written as one safe shell word (a control character in it).
std::string MissingTableHint(const std::filesystem::path& tablePath);

// text as one word for a POSIX shell: in single quotes, each ' written '\''
// ("it's" gives 'it'\''s'). Nothing for a text with a control character, which
// would break the message's line.
std::optional<std::string> ShellQuoted(std::string_view text);
