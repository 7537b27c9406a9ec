#pragma once

#include "correction_options.h"
#include "input_files.h"
#include "pattern_options.h"

#include <filesystem>
#include <string>

// The files that a command's words name to be read, so that no file it
// writes is one of them.

// correct's and simulate's: the isotope table; for a batch the measurements,
// metabolites and derivatives tables, standard input for the one given as "-".
InputFiles CorrectionInputs(const CorrectionOptions& options);

// native's and mixture's: the isotope table, standard input for a formula "-".
InputFiles PatternInputs(const PatternOptions& options);

// Throws UsageError when path leads to one of inputs; what names path in the
// message ("--explain-file e.tsv"). Called before any of them is read.
void RefuseWritingOverInput(const std::string& what, const std::filesystem::path& path, const InputFiles& inputs);
