/*
 * Builds the help texts and returns them as strings. One table, commandTexts, holds what is told
 * of each command: ProgramHelp walks all of it, while CommandHelp picks one entry and adds that
 * command's options from the option table. Running text passes through wrapped, which breaks it at
 * blanks; usage lines are written as they stand. Size limits are put in from the constants of the
 * included headers, so the help follows a changed limit. Words joined by KeptTogether or
 * MegabytesText carry kKeptBlank until wrapped turns it back into a blank, so such text has to go
 * through wrapped before it is printed.
 */
#include "help_text.h"

#include "commands.h"
#include "correction_batch.h"
#include "correction_files.h"
#include "formula_batch.h"
#include "help_words.h"
#include "isotope_table.h"
#include "labeled_mixture.h"
#include "ms_data.h"
#include "option_table.h"
#include "pattern.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

constexpr std::string_view kProgram = "isotope-pattern";
constexpr std::size_t kLineWidth = 80;
constexpr std::string_view kUsageStart = "usage: ";
constexpr std::string_view kUsageIndent = "       ";  // as wide as kUsageStart
constexpr std::string_view kOptionIndent = "  ";

// text's words in lines of at most kLineWidth characters, the first starting
// after firstIndent characters already written, the others after indent.
std::string wrapped(std::string_view text, std::size_t firstIndent, std::string_view indent)
{
    // Holds only what follows the caller's own first indent, without a line feed at the end; an
    // empty or all-blank text gives an empty string.
    std::string lines;
    // Characters used so far on the current line, indent included. firstIndent has to be what the
    // caller really wrote: a smaller number would let the first line run past the limit.
    std::size_t column = firstIndent;
    bool lineHasWord = false;
    std::size_t at = 0;
    while (at < text.size()) {
        // Without another blank find gives npos, which min cuts down to the text's size, so the
        // last word needs no case of its own.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        // After the last word this is text.size() + 1, which ends the loop. Two blanks in a row
        // give an empty word, skipped below, so they print as one.
        at = end + 1;
        if (word.empty())
            continue;
        // The 1 is the blank before the word: with column at 70 a word of 9 makes 80 and stays,
        // one of 10 makes 81 and moves down. A line without a word takes the next one whatever its
        // length, so an overlong word runs over the edge uncut.
        if (lineHasWord && column + 1 + word.size() > kLineWidth) {
            lines += '\n';
            lines += indent;
            column = indent.size();
            // Cleared so that the word that moved down gets no blank before it and starts right at
            // the indent.
            lineHasWord = false;
        }
        if (lineHasWord) {
            lines += ' ';
            ++column;
        }
        lines += word;
        column += word.size();
        // Only after the break is decided do the marks in this word become blanks; done before the
        // split, a line could end between words that KeptTogether joined. Mark and blank are one
        // char each, so column stays right.
        std::replace(lines.end() - static_cast<std::ptrdiff_t>(word.size()), lines.end(), kKeptBlank, ' ');
        lineHasWord = true;
    }
    return lines;
}

// Starts at the left edge and ends with one line feed; callers put another before it to get an
// empty line between paragraphs.
std::string paragraph(std::string_view text)
{
    return wrapped(text, 0, "") + "\n";
}

// A command's usage lines (each after "isotope-pattern "; its options stand
// in the list of options), what it does in a line for the overview, and the
// paragraphs of its own help.
struct CommandText {
    // The views here name string literals, which last as long as the program; a view of a string
    // put together at run time would dangle. about holds strings because its paragraphs are joined
    // with numbers.
    std::string_view name;
    std::vector<std::string_view> usage;
    std::string_view summary;
    std::vector<std::string> about;
};

// what lands in the middle of the first sentence, right before "from standard input", so one with
// a clause set off by a comma needs the closing comma too, as mixture's has.
std::string standardInputText(std::string_view what)
{
    return "A FORMULA of - reads " + std::string(what)
           + " from standard input, one per line, each calculated and printed before the next line is read; blank "
             "lines and lines starting with # are skipped, and a line of more than "
           + std::to_string(kMaxFormulaLineBytes)
           + " bytes ends the reading. A formula that fails is reported on standard error and the others go on; the "
             "exit code is then 1. Standard input without any formula is said on standard error (exit code 0). "
             "With more than one formula, or with -, the text output names each formula in a line \"Formula: "
             "FORMULA\" above its list.";
}

// What plot draws, and how.
std::string plotText()
{
    // Adjacent literals join with nothing between them, so a piece that ends between two words has
    // to carry the blank itself.
    return "A figure for a paper of what the command KIND calculates, one of native, mixture, simulate (its "
           "cluster) and correct, from that command's options and words (see 'isotope-pattern KIND "
           "--help'; --format is not taken, and plot simulate takes no --noise, --replicates or --seed): the native "
           "pattern in green; the mixture in vermillion beside it, each in percent of its own largest peak, the "
           "legend giving the fractions it was made from; the simulated cluster in vermillion beside the unlabeled "
           "one in green; the measured cluster in vermillion beside the corrected fractions in blue. native and "
           "mixture are drawn from exact patterns unless --cut asks for the window's calculation; the legend says "
           "which. plot correct of a measurements table draws a figure per cluster, with --group-by a figure per "
           "group (the mean fraction per species with one standard deviation and a dot per sample), with --stacked "
           "one bar per sample (or group) with the species fractions stacked, each species in the same colour in "
           "every figure. With several --tracer options plot correct draws one place per peak of each cluster (C0N0, "
           "C1N0 ..., a peak measured as one C0N1/C1N0), the measured share beside the corrected fraction of the "
           "peak's species; --stacked stacks the fractions of the peaks' species, and plot simulate draws every peak. "
           "Colours that colour-blind readers tell "
           "apart (Okabe-Ito); counts in formulas as subscripts; text in Liberation Sans; needs no display. "
           "Several figures go into a folder, -o DIR/, "
           "each file named from sample, metabolite and derivative (or group, metabolite and derivative): every "
           "character but ASCII letters, digits, - and . becomes _, and a name that an earlier figure has (in any "
           "case) gets -2, -3 ... A cluster that fails is reported and the others are drawn; the exit code is "
           "then 1.";
}

// The order of the entries is the order of ProgramHelp's usage lines and summaries. Each name also
// has to be one that CommandOptions takes, because CommandHelp uses the same word for both.
const std::vector<CommandText>& commandTexts()
{
    // Built on the first call and kept until the program ends, so the references that this
    // function and commandText return stay valid.
    static const std::vector<CommandText> texts = {
        {"native",
         {"native [OPTION]... FORMULA..."},
         "the isotope pattern of each formula, as the window lists it",
         {"The nominal-mass isotope pattern of each FORMULA, in percent of its largest peak, as the window lists "
          "it.",
          standardInputText("the formulas")}},
        {"mixture",
         {"mixture [OPTION]... FORMULA FRACTION..."},
         "the pattern of a mixture of 13C-labeled molecules of a formula",
         {"The pattern of a mixture of 13C-labeled FORMULA over the " + std::to_string(kMixtureMassCount)
              + " masses from FORMULA's first mass on, in percent of the largest sum rounded to a whole number, as "
                "the window lists it after a native calculation of FORMULA: FRACTION number b (from 0) weights the "
                "molecules with b labeled carbon atoms; \"\" or a missing one counts as 0, and . is the decimal "
                "mark.",
          standardInputText("the formulas, each with the same fractions,")}},
        {"ms-data",
         {"ms-data [OPTION]... NATIVE_FILE LABELED_FILE"},
         "the labeled species of a sample, from measured intensities",
         {"The labeled species of a sample, in percent, from the measured intensities of M, M+1 ... M+"
              + std::to_string(kMsRowCount)
              + " of the native sample (NATIVE_FILE) and of the labeled one (LABELED_FILE): one value per line, . as "
                "the decimal mark, each file at most "
              + MegabytesText(kMaxMsDataFileBytes) + "."}},
        {"correct",
         {"correct [OPTION]... [--metabolites FILE] MEASUREMENTS", "correct [OPTION]... FORMULA VALUE..."},
         "natural-abundance correction of measured clusters M+0, M+1 ...",
         {"Natural-abundance correction of measured clusters M+0, M+1 ...: the amount of each species with 0 .. n "
          "labeled atoms, its fraction, the mean enrichment and the residuum, by non-negative least squares on the "
          "exact patterns (the tracer's purity from the table's line of the label symbol, unless "
          "--tracer-purity).",
          "The first form corrects a batch: MEASUREMENTS (a file, or - for standard input, at most "
              + MegabytesText(kMaxMeasurementFileBytes)
              + ") is a tab, comma or semicolon table in one of the README's layouts: long, with the columns "
                "sample, metabolite, derivative, isotopologue (k or M+k, up to M+"
              + std::to_string(kMaxPatternRows)
              + "), area; wide; El-MAVEN's isotope export, AccuCor's sheet or IsoCorrectoR's measurements. The files "
                "of --metabolites and --derivatives have the columns name, formula; --metabolites may be left out "
                "when the measurements name every formula (a formula column). The second form "
                "corrects the one cluster of FORMULA, whose measured values of M+0, M+1 ... (at most "
              + std::to_string(kMaxClusterPositions)
              + ") follow it. A cluster that fails is reported on standard error and the others go on; the exit "
                "code is then 1.",
          "MEASUREMENTS may add a column resolution (the resolving power of a cluster's rows, in place of "
          "--resolution), the metabolites file the columns labelable and charge. High resolution is asked for by "
          "--resolution, --resolution-at or --resolution-formula alone; at low resolution the resolution and "
          "charge columns are read, checked and left out, with a line saying so. At high resolution the report "
          "names the resolution model, the correction limit of each cluster and what each peak pools.",
          "Without --noise the text report estimates the noise from a cluster's residua where it has more "
          "positions than species. A position that the fit cannot follow is warned of on standard error and in "
          "the text report, with its likely causes; a warning fails nothing.",
          "With several --tracer options (up to " + std::to_string(kMaxTracers)
              + ") the peaks are named by their label counts per element in the options' order (C2N1, C2N1H0): "
                "the isotopologue column names them, or one cluster's NAME=VALUE words; the report gives each "
                "tracer's mean enrichment. --resolution ultra resolves every isotopologue of another composition, "
                "only the tracer elements' own isotopes staying together."}},
        {"simulate",
         {"simulate [OPTION]... FORMULA FRACTION..."},
         "the cluster that species fractions show, and how precisely it is corrected",
         {"The cluster M+0 .. M+K (K = n, the labelable atoms, unless --peaks) that molecules of FORMULA with the "
          "given species fractions (0, 1 ... labels, any unit) show, as fractions of 1. With --noise SD and "
          "--replicates R, the mean and standard deviation of the fractions that the correction recovers from R "
          "noisy copies of it. With several --tracer options each species' fraction is named (C0N0=40 C2N0=20), "
          "every peak is printed, and the noisy copies give each peak's fraction and each tracer's mean "
          "enrichment."}},
        {"plot",
         {"plot KIND -o FILE [OPTION]... WORD..."},
         "a figure of what native, mixture, simulate or correct calculate",
         {plotText()}},
    };
    return texts;
}

// Finds the entry by its exact name, case included. command must be one of the table's names: the
// result is a reference to an entry, with no value for "not found".
const CommandText& commandText(std::string_view command)
{
    const std::vector<CommandText>& texts = commandTexts();
    return *std::find_if(texts.begin(), texts.end(), [&](const CommandText& t) { return t.name == command; });
}

// first is the function's own copy and turns false after one line, so a call opens at most one
// line with kUsageStart. For correct, which has two forms, CommandHelp gets "usage:
// isotope-pattern correct ..." and below it the second form after seven blanks. Nothing is wrapped
// here, so a new usage line has to fit the width by itself.
std::string usageLines(const CommandText& text, bool first)
{
    std::string lines;
    for (std::string_view line : text.usage) {
        lines += first ? kUsageStart : kUsageIndent;
        lines += kProgram;
        lines += ' ';
        lines += line;
        lines += '\n';
        first = false;
    }
    return lines;
}

// "--table" with the value name "FILE" gives "--table FILE", 12 characters; an option without a
// value name shows as its name alone.
std::string optionLabel(const KnownOption& option)
{
    return std::string(option.name) + (option.valueName.empty() ? "" : " " + std::string(option.valueName));
}

// Goes over the options twice, since the widest label must be known before the first line can be
// padded.
std::string optionLines(std::string_view command)
{
    const std::span<const KnownOption> options = CommandOptions(command);
    std::size_t labelWidth = 0;
    for (const KnownOption& option : options)
        labelWidth = std::max(labelWidth, optionLabel(option).size());
    // The blanks before the label, the label column and a gap of 2: with a widest label of 12 that
    // is 2 + 12 + 2 = 16. Further lines of a help text hang under its first.
    const std::string indent(kOptionIndent.size() + labelWidth + 2, ' ');
    std::string lines;
    for (const KnownOption& option : options) {
        std::string label = optionLabel(option);
        // Only ever pads: the new size is 2 more than the widest label, so no label is cut.
        label.resize(labelWidth + 2, ' ');
        // Indent and padded label already fill indent.size() characters of this line, which is why
        // wrapped starts counting there.
        lines += std::string(kOptionIndent) + label + wrapped(OptionHelp(command, option.name), indent.size(), indent)
                 + "\n";
    }
    return lines;
}

const std::string kOptionPlacement =
    "Options may stand before or after the command and among its other words; --NAME=VALUE is the same as "
    "--NAME VALUE. A word that starts with -- or with - and a letter is an option; - alone and numbers such as "
    "-5 or -.5 are values. After the word -- every word is a value, for a value that looks like an option.";

// KeptTogether makes the last clause a single word for wrapped, so the 2 cannot stand at a line's
// end, parted from its meaning.
const std::string kExitCodes =
    "Exit codes: 0 when all is done, 1 when a calculation failed or the output could not be written, "
    + KeptTogether("2 for bad usage.");

}  // namespace

std::string ProgramHelp()
{
    std::string help;
    bool first = true;
    for (const CommandText& text : commandTexts()) {
        help += usageLines(text, first);
        // usageLines changes only its copy, so the flag is cleared here too; otherwise every
        // command would open with "usage: " again.
        first = false;
    }
    // These forms belong to no entry of the table. They take the indent because the table's lines
    // have already opened the list.
    help += std::string(kUsageIndent) + std::string(kProgram) + " COMMAND --help\n";
    help += std::string(kUsageIndent) + std::string(kProgram) + " --help | --version\n\n";

    std::size_t nameWidth = 0;
    for (const CommandText& text : commandTexts())
        nameWidth = std::max(nameWidth, text.name.size());
    // The longest name is simulate with 8 characters, so summaries start after 2 + 8 + 2 = 12 and
    // have 68 left on each line.
    const std::string indent(kOptionIndent.size() + nameWidth + 2, ' ');
    for (const CommandText& text : commandTexts()) {
        std::string name(text.name);
        name.resize(nameWidth + 2, ' ');
        help += std::string(kOptionIndent) + name + wrapped(text.summary, indent.size(), indent) + "\n";
    }
    help += "\n" + paragraph("'" + std::string(kProgram) + " COMMAND --help' says what a command does and what its "
                             "options mean.");
    help += "\n" + paragraph(kOptionPlacement);
    help += "\n" + paragraph("The isotope table is read from --table FILE, or else from "
                             + std::string(kIsotopeTableFileName)
                             + " in the home directory. Only regular files are read: tables up to "
                             + MegabytesText(kMaxTableFileBytes) + ", MS data files up to "
                             + MegabytesText(kMaxMsDataFileBytes)
                             + ", measurement tables (and standard input for correct) up to "
                             + MegabytesText(kMaxMeasurementFileBytes) + ".");
    help += "\n" + paragraph(kExitCodes);
    return help;
}

std::string CommandHelp(std::string_view command)
{
    const CommandText& text = commandText(command);
    std::string help = usageLines(text, true);
    // Paragraphs are wrapped one by one: wrapped breaks at blanks alone and would count a line
    // feed inside a text as part of a word.
    for (const std::string& about : text.about)
        help += "\n" + paragraph(about);
    help += "\nOptions:\n" + optionLines(command);
    help += "\n" + paragraph(kOptionPlacement);
    help += "\n" + paragraph(kExitCodes);
    return help;
}

// command is not looked up but repeated as given; an empty one drops out together with its blank.
std::string UsageHint(std::string_view command)
{
    return "Try '" + std::string(kProgram) + (command.empty() ? "" : " " + std::string(command))
           + " --help' for its usage.";
}
