#include "checked_output.h"
#include "commands.h"
#include "correction_options.h"
#include "example_table.h"
#include "figure_options.h"
#include "formula_batch.h"
#include "installed_files.h"
#include "message_text.h"
#include "option_scanner.h"
#include "pattern_options.h"
#include "standard_input.h"
#include "user_messages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <iostream>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uintmax_t kMegabyte = 1024 * 1024;

// The usage, with the bounds the program holds to.
std::string usageText()
{
    return std::string(
        "usage: isotope-pattern native [--table FILE] [--exact] [--format text|tsv] FORMULA...\n"
        "       isotope-pattern mixture [--table FILE] [--exact] [--format text|tsv] FORMULA FRACTION...\n"
        "       isotope-pattern ms-data [--method peeling|nnls] NATIVE_FILE LABELED_FILE\n"
        "       isotope-pattern correct [--table FILE] [--tracer C=X] [--format text|tsv]\n"
        "                       --metabolites FILE [--derivatives FILE] MEASUREMENTS\n"
        "       isotope-pattern correct [--table FILE] [--tracer C=X] [--derivative FORMULA]\n"
        "                       [--labelable N] [--format text|tsv] FORMULA VALUE...\n"
        "       isotope-pattern simulate [--table FILE] [--tracer C=X] [--derivative FORMULA]\n"
        "                       [--labelable N] [--peaks K] [--noise SD --replicates R [--seed S]]\n"
        "                       [--format text|tsv] FORMULA FRACTION...\n"
        "       isotope-pattern plot native|mixture|simulate|correct -o FILE [--width N]\n"
        "                       [--height N] [--cut] [the options and words of that command]\n"
        "       isotope-pattern --help | --version\n"
        "\n"
        "  native   the nominal-mass isotope pattern of each FORMULA, in percent of\n"
        "           its largest peak, as the window lists it\n"
        "  mixture  the pattern of a mixture of 13C-labeled FORMULA over the 101 masses\n"
        "           from FORMULA's first mass on, in percent of the largest sum\n"
        "           rounded to a whole number, as the window lists it after a native\n"
        "           calculation of FORMULA: FRACTION number b (from 0) weights the\n"
        "           molecules with b labeled carbon atoms; \"\" or a missing one\n"
        "           counts as 0, and \".\" is the decimal mark\n"
        "  ms-data  the labeled species of a sample, in percent, from the measured\n"
        "           intensities of M, M+1 ... M+14 of the native sample and of the\n"
        "           labeled one: one value per line, '.' as decimal mark; peeling\n"
        "           (the window's method) takes the species off one by one, nnls\n"
        "           fits them all at once with none below 0 and reports the misfit\n"
        "  correct  natural-abundance correction of measured clusters M+0, M+1 ...:\n"
        "           the amount of each species with 0 .. n labeled atoms, its\n"
        "           fraction, the mean enrichment and the residuum, by non-negative\n"
        "           least squares on the exact patterns (tracer purity from the\n"
        "           table's line of the label symbol); MEASUREMENTS (a file or -)\n"
        "           has the tab-separated columns sample, metabolite, derivative,\n"
        "           isotopologue (k or M+k), area; --metabolites and --derivatives\n"
        "           the columns name, formula\n"
        "  simulate the cluster M+0 .. M+K (K = n unless --peaks) that molecules of\n"
        "           the given species fractions (0, 1 ... labels, any unit) show, as\n"
        "           fractions of 1; with --noise SD (relative to each value, or\n"
        "           absolute with the suffix abs: 0.001abs) and --replicates R, the\n"
        "           mean and standard deviation of the fractions recovered from R\n"
        "           noisy copies (--seed S, default 1)\n"
        "  plot     a figure for a paper of what native, mixture, simulate (its\n"
        "           cluster) or correct (one cluster) calculate, with their inputs\n"
        "           and options: the native pattern in green; the mixture in red\n"
        "           beside it, each in percent of its own largest peak; the\n"
        "           simulated cluster in red beside the unlabeled one in green; the\n"
        "           measured cluster in red beside the corrected fractions in blue,\n"
        "           as fractions. SVG or PNG as FILE ends in .svg or .png; FILE is\n"
        "           replaced at once, or left as it was when the figure fails.\n"
        "           --width and --height in pixels, 100 ... 10000 (default 1000 x\n"
        "           700: 84.7 x 59.3 mm at 300 dpi); text in Liberation Sans. One\n"
        "           formula or cluster per figure; needs no display. native and\n"
        "           mixture are drawn from exact patterns, with --cut as the window\n"
        "           calculates them (branches cut at 1e-6); the legend says which.\n"
        "--tracer ELEMENT=SYMBOL names the labeled element and the table symbol of a\n"
        "labeled atom (default C=X); --labelable N how many of the formula's atoms of\n"
        "it can be labeled; a derivative's atoms are never labeled.\n"
        "\n"
        "Options may stand before or after the command and among its other words;\n"
        "--table=FILE is the same as --table FILE. A word that starts with -- or with\n"
        "- and a letter is an option; - alone and numbers such as -5 or -.5 are values.\n"
        "After the word -- every word is a value, for a value that looks like an option.\n"
        "\n"
        "A FORMULA of - reads the formulas from standard input, one per line, each\n"
        "calculated and printed before the next line is read; blank lines and lines\n"
        "starting with # are skipped, and a line of more than ")
           + std::to_string(kMaxFormulaLineBytes) + std::string(" bytes ends the\n"
        "reading. A formula that fails is reported on standard error and the others\n"
        "go on; the exit code is then 1. Standard input without any formula is said on\n"
        "standard error (exit code 0). With more than one formula, or with -, the text\n"
        "output names each formula in a line \"Formula: FORMULA\" above its list.\n"
        "--exact gives the exact pattern (no branch of the enumeration cut), and for\n"
        "mixture the exact pattern of every isotopologue.\n"
        "--format tsv prints one row per peak, formula<TAB>mass<TAB>percent, under a\n"
        "header row.\n"
        "\n"
        "The isotope table is read from --table FILE, or else from\n"
        "QOB_Isotopetable.txt in the home directory. Only regular files are read:\n"
        "tables up to ") + std::to_string(kMaxTableFileBytes / kMegabyte) + " MB, MS data files up to "
           + std::to_string(kMaxMsDataFileBytes / kMegabyte) + " MB, measurement tables\n(and standard input for correct) up to "
           + std::to_string(kMaxMeasurementFileBytes / kMegabyte) + std::string(" MB.\n"
        "\n"
        "Exit codes: 0 done, 1 a calculation failed or the output could not be\n"
        "written, 2 bad usage.\n");
}

constexpr const char* kVersionText = "isotope-pattern " ISOTOPE_VERSION "\n";
constexpr std::string_view kEndOfOptions = "--";

using CommandRunner = int (*)(const std::vector<std::string>&, std::istream&, std::ostream&, std::ostream&);

struct Command {
    std::string_view name;
    std::span<const KnownOption> options;
    CommandRunner run;
};

int runMsData(const std::vector<std::string>& args, std::istream&, std::ostream& out, std::ostream& err)
{
    return RunMsData(args, out, err);
}

int runSimulate(const std::vector<std::string>& args, std::istream&, std::ostream& out, std::ostream& err)
{
    return RunSimulate(args, out, err);
}

int runPlot(const std::vector<std::string>& args, std::istream& in, std::ostream&, std::ostream& err)
{
    return RunPlot(args, in, err);
}

const std::array<Command, 6> kCommands = {{
    {"native", kPatternKnownOptions, RunNative},
    {"mixture", kPatternKnownOptions, RunMixture},
    {"ms-data", kMsDataKnownOptions, runMsData},
    {"correct", kCorrectKnownOptions, RunCorrect},
    {"simulate", kSimulateKnownOptions, runSimulate},
    {"plot", kFigureKnownOptions, runPlot},
}};

// Every command's options, which may also stand before the command's name.
std::vector<KnownOption> allKnownOptions()
{
    std::vector<KnownOption> options;
    for (const Command& command : kCommands)
        for (const KnownOption& option : command.options)
            if (std::none_of(options.begin(), options.end(), [&](const KnownOption& o) { return o.name == option.name; }))
                options.push_back(option);
    return options;
}

// Whether one of names stands among the options, before any "--".
bool asksFor(const std::vector<std::string>& words, std::initializer_list<std::string_view> names)
{
    for (const std::string& word : words) {
        if (word == kEndOfOptions)
            return false;
        for (std::string_view name : names)
            if (word == name)
                return true;
    }
    return false;
}

int dispatch(const std::vector<std::string>& words, std::istream& in, std::ostream& out, std::ostream& err)
{
    try {
        if (words.empty()) {
            err << usageText();
            return kExitUsage;
        }
        if (asksFor(words, {"--help", "-h"})) {
            out << usageText();
            return kExitOk;
        }
        if (asksFor(words, {"--version"})) {
            out << kVersionText;
            return kExitOk;
        }
        const std::size_t at = FirstValuePosition(words, allKnownOptions());
        if (at == words.size())
            throw UsageError{"no command given (native, mixture, ms-data, correct, simulate or plot)"};
        std::vector<std::string> args(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(at));
        args.insert(args.end(), words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end());
        for (const Command& command : kCommands)
            if (words[at] == command.name)
                return command.run(args, in, out, err);
        throw UsageError{"unknown command " + InputExcerpt(words[at])};
    } catch (const UsageError& e) {
        err << kMessagePrefix << e.message << "\n\n" << usageText();
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        err << kMessagePrefix << kOutOfMemoryMessage << '\n';
        return kExitCalculationFailed;
    } catch (const std::exception& e) {
        // What the commands do not foresee still ends with a message, not std::terminate.
        err << kMessagePrefix << e.what() << '\n';
        return kExitCalculationFailed;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    SetExampleTablePath(InstalledExampleTable(RunningProgramDirectory(argv[0])));
    const std::vector<std::string> words(argv + 1, argv + argc);
    DescriptorInputBuffer inBuffer(STDIN_FILENO);
    std::istream in(&inBuffer);
    return RunWithCheckedOutput([&](std::ostream& out) { return dispatch(words, in, out, std::cerr); }, std::cerr);
}
