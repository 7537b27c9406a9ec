#include "commands.h"
#include "example_table.h"
#include "installed_files.h"
#include "user_messages.h"

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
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
    "--tracer ELEMENT=SYMBOL names the labeled element and the table symbol of a\n"
    "labeled atom (default C=X); --labelable N how many of the formula's atoms of\n"
    "it can be labeled; a derivative's atoms are never labeled.\n"
    "\n"
    "A FORMULA of - reads the formulas from standard input, one per line; blank\n"
    "lines and lines starting with # are skipped. A formula that fails is\n"
    "reported on standard error and the others go on; the exit code is then 1.\n"
    "--exact gives the exact pattern (no branch of the enumeration cut), and for\n"
    "mixture the exact pattern of every isotopologue.\n"
    "--format tsv prints one row per peak, formula<TAB>mass<TAB>percent, under a\n"
    "header row.\n"
    "\n"
    "The isotope table is read from --table FILE, or else from\n"
    "QOB_Isotopetable.txt in the home directory.\n";

}  // namespace

int main(int argc, char** argv)
{
    SetExampleTablePath(InstalledExampleTable(RunningProgramDirectory(argv[0])));
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty() || words[0] == "--help" || words[0] == "-h") {
        (words.empty() ? std::cerr : std::cout) << kUsage;
        return words.empty() ? kExitUsage : kExitOk;
    }
    const std::vector<std::string> args(words.begin() + 1, words.end());
    try {
        if (words[0] == "native")
            return RunNative(args, std::cin, std::cout, std::cerr);
        if (words[0] == "ms-data")
            return RunMsData(args, std::cout, std::cerr);
        if (words[0] == "mixture")
            return RunMixture(args, std::cin, std::cout, std::cerr);
        if (words[0] == "correct")
            return RunCorrect(args, std::cin, std::cout, std::cerr);
        if (words[0] == "simulate")
            return RunSimulate(args, std::cout, std::cerr);
        throw UsageError{"unknown command " + words[0]};
    } catch (const UsageError& e) {
        std::cerr << "isotope-pattern: " << e.message << "\n\n" << kUsage;
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        std::cerr << "isotope-pattern: " << kOutOfMemoryMessage << '\n';
        return kExitCalculationFailed;
    } catch (const std::exception& e) {
        // What the commands do not foresee still ends with a message, not std::terminate.
        std::cerr << "isotope-pattern: " << e.what() << '\n';
        return kExitCalculationFailed;
    }
}
