#include "help_text.h"

#include "commands.h"
#include "correct_extras.h"
#include "correction_batch.h"
#include "correction_options.h"
#include "figure_layout.h"
#include "formula_batch.h"
#include "formula_parser.h"
#include "isotope_table.h"
#include "job_count.h"
#include "labeled_mixture.h"
#include "ms_data.h"
#include "pattern.h"
#include "simulation.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr std::string_view kProgram = "isotope-pattern";
constexpr std::size_t kLineWidth = 80;
constexpr std::uintmax_t kMegabyte = 1024 * 1024;
constexpr std::string_view kUsageStart = "usage: ";
constexpr std::string_view kUsageIndent = "       ";  // as wide as kUsageStart
constexpr std::string_view kOptionIndent = "  ";
// Stands for a blank that no line break may replace, until the text is wrapped.
constexpr char kKeptBlank = '\x1f';

// text whose words stay on one line.
std::string together(std::string text)
{
    std::replace(text.begin(), text.end(), ' ', kKeptBlank);
    return text;
}

std::string megabytes(std::uintmax_t bytes)
{
    return together(std::to_string(bytes / kMegabyte) + " MB");
}

template <typename Whole>
std::string range(Whole lowest, Whole highest)
{
    return together(std::to_string(lowest) + " ... " + std::to_string(highest));
}

// text's words in lines of at most kLineWidth characters, the first starting
// after firstIndent characters already written, the others after indent.
std::string wrapped(std::string_view text, std::size_t firstIndent, std::string_view indent)
{
    std::string lines;
    std::size_t column = firstIndent;
    bool lineHasWord = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty())
            continue;
        if (lineHasWord && column + 1 + word.size() > kLineWidth) {
            lines += '\n';
            lines += indent;
            column = indent.size();
            lineHasWord = false;
        }
        if (lineHasWord) {
            lines += ' ';
            ++column;
        }
        lines += word;
        column += word.size();
        std::replace(lines.end() - static_cast<std::ptrdiff_t>(word.size()), lines.end(), kKeptBlank, ' ');
        lineHasWord = true;
    }
    return lines;
}

std::string paragraph(std::string_view text)
{
    return wrapped(text, 0, "") + "\n";
}

// A command's usage lines (each after "isotope-pattern "; its options stand
// in the list of options), what it does in a line for the overview, and the
// paragraphs of its own help.
struct CommandText {
    std::string_view name;
    std::vector<std::string_view> usage;
    std::string_view summary;
    std::vector<std::string> about;
};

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

const std::vector<CommandText>& commandTexts()
{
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
              + megabytes(kMaxMsDataFileBytes) + "."}},
        {"correct",
         {"correct [OPTION]... --metabolites FILE MEASUREMENTS", "correct [OPTION]... FORMULA VALUE..."},
         "natural-abundance correction of measured clusters M+0, M+1 ...",
         {"Natural-abundance correction of measured clusters M+0, M+1 ...: the amount of each species with 0 .. n "
          "labeled atoms, its fraction, the mean enrichment and the residuum, by non-negative least squares on the "
          "exact patterns (the tracer's purity from the table's line of the label symbol, unless "
          "--tracer-purity).",
          "The first form corrects a batch: MEASUREMENTS (a file, or - for standard input, at most "
              + megabytes(kMaxMeasurementFileBytes)
              + ") has the tab-separated columns sample, metabolite, derivative, isotopologue (k or M+k, up to M+"
              + std::to_string(kMaxPatternRows)
              + "), area; the files of --metabolites and --derivatives the columns name, formula. The second form "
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
          "the text report, with its likely causes; a warning fails nothing."}},
        {"simulate",
         {"simulate [OPTION]... FORMULA FRACTION..."},
         "the cluster that species fractions show, and how precisely it is corrected",
         {"The cluster M+0 .. M+K (K = n, the labelable atoms, unless --peaks) that molecules of FORMULA with the "
          "given species fractions (0, 1 ... labels, any unit) show, as fractions of 1. With --noise SD and "
          "--replicates R, the mean and standard deviation of the fractions that the correction recovers from R "
          "noisy copies of it. With two --tracer options each species' fraction is named (C0N0=40 C2N0=20), every "
          "peak is printed, and the noisy copies give each peak's fraction and each tracer's mean enrichment."}},
        {"plot",
         {"plot KIND -o FILE [OPTION]... WORD..."},
         "a figure of what native, mixture, simulate or correct calculate",
         {"A figure for a paper of what the command KIND calculates, one of native, mixture, simulate (its "
          "cluster) and correct, from that command's options and words (see 'isotope-pattern KIND "
          "--help'; --format is not taken, and plot simulate takes no --noise, --replicates or --seed): the native "
          "pattern in green; the mixture in vermillion beside it, each in percent of its own largest peak, the "
          "legend giving the fractions it was made from; the simulated cluster in vermillion beside the unlabeled "
          "one in green; the measured cluster in vermillion beside the corrected fractions in blue. native and "
          "mixture are drawn from exact patterns unless --cut asks for the window's calculation; the legend says "
          "which. plot correct of a measurements table draws a figure per cluster, with --group-by a figure per "
          "group (the mean fraction per species with one standard deviation and a dot per sample), with --stacked "
          "one bar per sample (or group) with the species fractions stacked, each species in the same colour in "
          "every figure. With two --tracer options plot correct draws one place per peak of each cluster (C0N0, "
          "C1N0 ..., a peak measured as one C0N1/C1N0), the measured share beside the corrected fraction of the "
          "peak's species; --group-by and --stacked are for one tracer. Colours that colour-blind readers tell "
          "apart (Okabe-Ito); counts in formulas as subscripts; text in Liberation Sans; needs no display. "
          "Several figures go into a folder, -o DIR/, "
          "each file named from sample, metabolite and derivative (or group, metabolite and derivative): every "
          "character but ASCII letters, digits, - and . becomes _, and a name that an earlier figure has (in any "
          "case) gets -2, -3 ... A cluster that fails is reported and the others are drawn; the exit code is "
          "then 1."}},
    };
    return texts;
}

const CommandText& commandText(std::string_view command)
{
    const std::vector<CommandText>& texts = commandTexts();
    return *std::find_if(texts.begin(), texts.end(), [&](const CommandText& t) { return t.name == command; });
}

// What option name means to command.
std::string optionText(std::string_view command, std::string_view name)
{
    const bool pattern = command == "native" || command == "mixture";
    if (name == "--table")
        return "the isotope table; without it, " + std::string(kIsotopeTableFileName)
               + " in the home directory. Tables up to " + megabytes(kMaxTableFileBytes) + ".";
    if (name == "--exact")
        return command == "mixture" ? "the exact pattern of every isotopologue, no branch of the enumeration cut"
                                    : "the exact pattern, no branch of the enumeration cut";
    if (name == "--format")
        return pattern ? "text (the default), or tsv: one row per peak, formula<TAB>mass<TAB>percent, under a "
                         "header row"
                       : "text (the default), or tsv: tab-separated rows under a header row";
    if (name == "--method")
        return "peeling (the default, the window's method) takes the species off one by one; nnls fits them all "
               "at once with none below 0 and reports the misfit";
    if (name == "--tracer")
        return "the labeled element and the table symbol of a labeled atom (default C=X); given twice (C=X and "
               "N=Z) for two tracers, whose peaks are named by their label counts per element in the options' "
               "order: the isotopologue column C2N1, or one cluster's C2N1=VALUE (simulate: each species' "
               "fraction so named)";
    if (name == "--metabolites")
        return "the metabolites' formulas: a table of the columns name, formula";
    if (name == "--derivatives")
        return "the derivatives' formulas, the same way; a derivative's atoms are never labeled";
    if (name == "--derivative")
        return "the one cluster's derivative, whose atoms are never labeled";
    if (name == "--labelable")
        return "how many of the formula's atoms of the tracer element can be labeled (default all), "
               + range(0, kMaxAtoms);
    if (name == "--tracer-purity")
        return "the share of the heavy isotope in a labeled atom for this run, above 0 and at most 1, in place of "
               "the label's table line (the element's other isotopes share the rest)";
    if (name == "--no-tracer-natural-abundance")
        return "the atoms of the tracer element that carry no label are its lightest isotope alone";
    if (name == "--resolution")
        return "high resolution: the instrument's resolving power R, above 0; each peak then measures what lies "
               "within the correction limit of its exact mass (the table needs exact masses)";
    if (name == "--resolution-at")
        return "the m/z at which R holds, above 0 (default 400)";
    if (name == "--resolution-formula")
        return "how R changes with m/z: orbitrap (the default, as 1/sqrt(m/z)), ft-icr (as 1/(m/z)) or constant";
    if (name == "--charge")
        return "the ions' charge Z, not 0 (default 1): m/z is the mass / |Z|, " + range(-kMaxCharge, kMaxCharge);
    if (name == "--peaks")
        return "the last peak M+K, " + range(0, kMaxPatternRows);
    if (name == "--noise" && command == "correct")
        return "how sure each value is: every cluster's fit measured again R times with this noise and corrected, "
               "giving each fraction and the mean enrichment (with two tracers each peak's fraction and each "
               "tracer's mean enrichment) a standard deviation and a 95 % interval; the standard deviation "
               "relative to each value (0.02 for 2 %) or absolute with the suffix abs (0.001abs of the cluster's "
               "sum of 1)";
    if (name == "--noise")
        return "the noise's standard deviation, relative to each value (0.02 for 2 %) or absolute with the suffix "
               "abs (0.001abs of the cluster's sum of 1)";
    if (name == "--replicates")
        return "how many noisy copies are corrected, " + range(kMinReplicates, kMaxReplicates)
               + (command == "correct" ? " (default " + std::to_string(kDefaultCorrectReplicates) + ")" : "");
    if (name == "--jobs")
        return "how many threads draw the replicates of --noise, " + range(kMinJobs, kMaxJobs)
               + " (default every processor, and at most one per processor); the figures are the same for any "
                 "number";
    if (name == "--seed")
        return "the noise's seed, " + range(std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max())
               + " (default " + std::to_string(kDefaultSeed) + "): a seed gives the same noise every run";
    if (name == "-o")
        return "the figure's file, SVG or PNG as FILE ends in .svg or .png; it is replaced at once, or left as it "
               "was when the figure fails. With a trailing / a folder for the figures, made (with its parents) "
               "when it does not exist";
    if (name == "--image")
        return "the format of the figures in a folder (-o DIR/): svg (the default) or png";
    if (name == "--title")
        return "the title of the figure (of every figure in a folder) instead of the formula";
    if (name == "--sample" || name == "--metabolite")
        return "plot correct: only the clusters of this " + std::string(name.substr(2)) + " (names compared without "
               "surrounding blanks)";
    if (name == "--explain")
        return "the text report shows per cluster what each species puts at each measured position, and of "
               "that how much comes from the label itself, the natural isotopes of each element and the "
               "tracer's impurity";
    if (name == "--explain-file")
        return "the same explanation as a TSV file (sample, metabolite, derivative, isotopologue, fitted, "
               "species, source, share), written whole or not at all; with either --format";
    if (name == "--group-by" && command == "correct")
        return "the samples grouped by this column of the measurements table (such as condition): per group and "
               "metabolite the mean, standard deviation and count of each fraction and of the mean enrichment, "
               "after the clusters; with --format tsv this table alone, one row per group, metabolite and species";
    if (name == "--group-by")
        return "plot correct of one tracer: a figure per value of this column of the measurements table (such as "
               "condition) and metabolite: the mean fraction per species over its samples, one standard deviation "
               "as error bar, "
               "a dot per sample, and the mean enrichment in the legend";
    if (name == "--stacked")
        return "plot correct of one tracer: one bar per sample (per group with --group-by) of each metabolite, "
               "its species fractions stacked from M+0 up; a fraction above 0 stays visible as a thin band at least";
    if (name == "--cut")
        return "native and mixture as the window calculates them, branches cut at 1e-6 (the default is the exact "
               "pattern)";
    if (name == "--width" || name == "--height")
        return "in pixels, " + range(kSmallestFigureSide, kLargestFigureSide) + " (default "
               + std::to_string(kDefaultFigureSize.width) + " x " + std::to_string(kDefaultFigureSize.height) + ")";
    return {};
}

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

std::string optionLabel(const KnownOption& option)
{
    return std::string(option.name) + (option.valueName.empty() ? "" : " " + std::string(option.valueName));
}

std::string optionLines(std::string_view command, std::span<const KnownOption> options)
{
    std::size_t labelWidth = 0;
    for (const KnownOption& option : options)
        labelWidth = std::max(labelWidth, optionLabel(option).size());
    const std::string indent(kOptionIndent.size() + labelWidth + 2, ' ');
    std::string lines;
    for (const KnownOption& option : options) {
        std::string label = optionLabel(option);
        label.resize(labelWidth + 2, ' ');
        lines += std::string(kOptionIndent) + label + wrapped(optionText(command, option.name), indent.size(), indent) + "\n";
    }
    return lines;
}

const std::string kOptionPlacement =
    "Options may stand before or after the command and among its other words; --NAME=VALUE is the same as "
    "--NAME VALUE. A word that starts with -- or with - and a letter is an option; - alone and numbers such as "
    "-5 or -.5 are values. After the word -- every word is a value, for a value that looks like an option.";

const std::string kExitCodes =
    "Exit codes: 0 when all is done, 1 when a calculation failed or the output could not be written, "
    + together("2 for bad usage.");

}  // namespace

std::string ProgramHelp()
{
    std::string help;
    bool first = true;
    for (const CommandText& text : commandTexts()) {
        help += usageLines(text, first);
        first = false;
    }
    help += std::string(kUsageIndent) + std::string(kProgram) + " COMMAND --help\n";
    help += std::string(kUsageIndent) + std::string(kProgram) + " --help | --version\n\n";

    std::size_t nameWidth = 0;
    for (const CommandText& text : commandTexts())
        nameWidth = std::max(nameWidth, text.name.size());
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
                             + megabytes(kMaxTableFileBytes) + ", MS data files up to " + megabytes(kMaxMsDataFileBytes)
                             + ", measurement tables (and standard input for correct) up to "
                             + megabytes(kMaxMeasurementFileBytes) + ".");
    help += "\n" + paragraph(kExitCodes);
    return help;
}

std::string CommandHelp(std::string_view command, std::span<const KnownOption> options)
{
    const CommandText& text = commandText(command);
    std::string help = usageLines(text, true);
    for (const std::string& about : text.about)
        help += "\n" + paragraph(about);
    help += "\nOptions:\n" + optionLines(command, options);
    help += "\n" + paragraph(kOptionPlacement);
    help += "\n" + paragraph(kExitCodes);
    return help;
}

std::string UsageHint(std::string_view command)
{
    return "Try '" + std::string(kProgram) + (command.empty() ? "" : " " + std::string(command))
           + " --help' for its usage.";
}
