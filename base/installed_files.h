#pragma once

#include <filesystem>

// Files that an installation puts beside the programs, found from where the
// running program lies, so that an installation anywhere finds its own.

// The directory of the running program: the one the system names (Linux), or
// else that of argv0 when it holds a directory; empty when neither tells.
std::filesystem::path RunningProgramDirectory(const char* argv0);

// The example isotope table of an installation whose programs lie in
// programDirectory (<prefix>/share/isotope-pattern-calculator/QOB_Isotopetable.txt
// for <prefix>/bin), when that file exists; empty otherwise.
std::filesystem::path InstalledExampleTable(const std::filesystem::path& programDirectory);

// The example table for the programs in programDirectory: the installed one,
// or in a build tree the sources' data/QOB_Isotopetable.txt; empty when
// neither exists.
std::filesystem::path ExampleTableFor(const std::filesystem::path& programDirectory);

// The README of an installation whose programs lie in programDirectory
// (<prefix>/share/doc/isotope-pattern-calculator/README.md for <prefix>/bin),
// when that file exists; empty otherwise, as in a build tree.
std::filesystem::path InstalledReadme(const std::filesystem::path& programDirectory);
