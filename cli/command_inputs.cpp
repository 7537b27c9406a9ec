/*
 * Lists what a command's parsed options name for reading, standard input included, and refuses an
 * output path that leads to one of the entries. RunCorrect runs this refusal before it opens its
 * explanation file.
 */
#include "command_inputs.h"

#include "formula_batch.h"
#include "message_text.h"
#include "commands.h"

#include <algorithm>
#include <string>

#include <unistd.h>

namespace {

// The table on standard input: named by what it holds.
void addTable(InputFiles& inputs, const std::string& role, const std::string& word)
{
    // With "-" the words hold no path to compare, as in "correct ... - < m.tsv", so the descriptor
    // itself is listed.
    if (word == kStandardInputWord)
        inputs.addDescriptor(role + " on standard input", STDIN_FILENO);
    else
        inputs.add(role, word);
}

}  // namespace

InputFiles CorrectionInputs(const CorrectionOptions& options)
{
    InputFiles inputs;
    inputs.add(kIsotopeTableRole, options.table);
    // Without a batch the positional words are a formula and its values, not files; the empty
    // check guards front().
    if (options.batch && !options.positional.empty())
        addTable(inputs, kMeasurementsRole, options.positional.front());
    if (options.metabolites)
        addTable(inputs, kMetabolitesRole, *options.metabolites);
    if (options.derivatives)
        addTable(inputs, kDerivativesRole, *options.derivatives);
    return inputs;
}

InputFiles PatternInputs(const PatternOptions& options)
{
    InputFiles inputs;
    inputs.add(kIsotopeTableRole, options.table);
    if (std::find(options.positional.begin(), options.positional.end(), kStandardInputWord) != options.positional.end())
        inputs.addDescriptor("the formula on standard input", STDIN_FILENO);
    return inputs;
}

void RefuseWritingOverInput(const std::string& what, const std::filesystem::path& path, const InputFiles& inputs)
{
    if (const std::string* input = inputs.find(path))
        throw UsageError{what + " would write over " + *input + ", which this run reads: give the output another name"};
}
