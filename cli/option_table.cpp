/*
 * Holds what each command accepts as options and the help text for them, and checks that the two
 * agree. The declarations and the per-command lists of names are joined once, when the first
 * caller reaches optionTable(); the constructor of OptionTable copies each named option into its
 * command's entry and throws std::logic_error where names do not match up. After that the table is
 * constant, and the three public functions only look things up in it. A new option therefore needs
 * both a declaration and a place in at least one command's list.
 */
#include "option_table.h"

#include "correction_model.h"
#include "figure_layout.h"
#include "formula_parser.h"
#include "help_words.h"
#include "isotope_table.h"
#include "job_count.h"
#include "pattern.h"
#include "simulation.h"
#include "simulation_report.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// What an option means in the help of some commands where it means more, or
// less, than in the others'.
struct Wording {
    // The commands that share this text. Each must have the option in its list, or the OptionTable
    // constructor throws.
    std::vector<std::string_view> commands;
    std::string text;
};

// An option: what ScanWords reads of it and what it means.
struct Declaration {
    // Its name is the key by which declared() finds the declaration, so no two declarations may
    // share one.
    KnownOption option;
    std::string text;  // in the help of each command without a wording of its own
    // Empty for an option with one meaning everywhere. The first wording that names the command is
    // used, so a command belongs in one wording of an option at most.
    std::vector<Wording> wordings = {};
};

// The options of a command, by name, in the order of its help.
struct OptionList {
    std::string_view command;
    // Names only: the value's name and maxGiven come from the declaration with the same name.
    std::vector<std::string_view> options;
};

std::string onlyClustersOf(std::string_view column)
{
    return "plot correct: only the clusters of this " + std::string(column)
           + " (names compared without surrounding blanks)";
}

// One text serves --width and --height, so it gives both defaults, the width first.
std::string figureSide()
{
    return "in pixels, " + RangeText(kSmallestFigureSide, kLargestFigureSide) + " (default "
           + std::to_string(kDefaultFigureSize.width) + " x " + std::to_string(kDefaultFigureSize.height) + ")";
}

// The part that holds for simulate and correct alike; correct's wording of --replicates appends
// its default to it.
std::string replicatesText()
{
    return "how many noisy copies are corrected, " + RangeText(kMinReplicates, kMaxReplicates);
}

// The options of native, mixture and ms-data, and those that correct and
// simulate share with them.
std::vector<Declaration> patternDeclarations()
{
    // In each entry the inner braces fill the KnownOption: an empty second string makes a flag,
    // and a missing third value leaves maxGiven at 1. The help text follows, then the wordings
    // where there are any. Limits and file names are put in from their constants, so the text
    // follows when a constant changes.
    return {
        {{"--table", "FILE"},
         "the isotope table; without it, " + std::string(kIsotopeTableFileName) + " in the home directory. Tables up "
             "to " + MegabytesText(kMaxTableFileBytes) + "."},
        {{"--exact", ""},
         "the exact pattern, no branch of the enumeration cut",
         {{{"mixture"}, "the exact pattern of every isotopologue, no branch of the enumeration cut"}}},
        {{"--format", "text|tsv"},
         "text (the default), or tsv: tab-separated rows under a header row",
         {{{"native", "mixture"},
           "text (the default), or tsv: one row per peak, formula<TAB>mass<TAB>percent, under a header row"}}},
        {{"--method", "peeling|nnls"},
         "peeling (the default, the window's method) takes the species off one by one; nnls fits them all at once "
         "with none below 0 and reports the misfit"},
    };
}

// The options of correct and simulate: the tracers, the molecule, the model
// of the measurement, the noise and what correct reports.
std::vector<Declaration> correctionDeclarations()
{
    // Only --tracer sets maxGiven here. The same kMaxTracers goes into its text, so the help
    // states the count at which ScanWords stops. For --noise and --replicates the first text is
    // what simulate shows, as correct has a wording of its own; for --group-by the first text is
    // correct's and the wording is plot's.
    return {
        {{"--tracer", "ELEMENT=SYMBOL", static_cast<int>(kMaxTracers)},
         "the labeled element and the table symbol of a labeled atom (default C=X); given up to "
             + std::to_string(kMaxTracers)
             + " times (C=X, N=Z, H=D) for several tracers, whose peaks are named by their label counts per element "
               "in the options' order: the isotopologue column C2N1, or one cluster's C2N1=VALUE (simulate: each "
               "species' fraction so named)"},
        {{"--metabolites", "FILE"},
         "the metabolites' formulas: a table of the columns name, formula, or IsoCorrectoR's molecules file; "
         "--table may be its elements file and MEASUREMENTS its measurements file"},
        {{"--derivatives", "FILE"}, "the derivatives' formulas, the same way; a derivative's atoms are never labeled"},
        {{"--derivative", "FORMULA"}, "the one cluster's derivative, whose atoms are never labeled"},
        {{"--fragment", "FORMULA"},
         "MS/MS: the one cluster's product ion, whose values are named by the precursor's and the product ion's "
         "shift (M+2.1=VALUE) or given in the order 0.0, 1.0, 1.1, 2.0 ... (simulate: each species i.j=fraction, "
         "i labels of which j in the product ion); low resolution, one tracer"},
        {{"--neutral-loss", "FORMULA"},
         "MS/MS: the one cluster's neutral loss (default none), which with --fragment makes the formula and "
         "derivative"},
        {{"--labelable", "N"},
         "how many of the formula's atoms of the tracer element can be labeled (default all), "
             + RangeText(0, kMaxAtoms)},
        {{"--tracer-purity", "P"},
         "the share of the heavy isotope in a labeled atom for this run, above 0 and at most 1, in place of the "
         "label's table line (the element's other isotopes share the rest)"},
        {{"--no-tracer-natural-abundance", ""},
         "the atoms of the tracer element that carry no label are its lightest isotope alone"},
        {{"--resolution", "R"},
         "high resolution: the instrument's resolving power R, above 0; each peak then measures what lies within "
         "the correction limit of its exact mass (the table needs exact masses). ultra: every isotopologue of "
         "another composition resolved, only the tracer elements' own isotopes together"},
        {{"--resolution-at", "MZ"}, "the m/z at which R holds, above 0 (default 400)"},
        {{"--resolution-formula", "NAME"},
         "how R changes with m/z: orbitrap (the default, as 1/sqrt(m/z)), ft-icr (as 1/(m/z)) or constant"},
        {{"--charge", "Z"},
         "the ions' charge Z, not 0 (default 1): m/z is the mass / |Z|, " + RangeText(-kMaxCharge, kMaxCharge)},
        {{"--peaks", "K"}, "the last peak M+K, " + RangeText(0, kMaxPatternRows)},
        {{"--noise", "SD"},
         "the noise's standard deviation, relative to each value (0.02 for 2 %) or absolute with the suffix abs "
         "(0.001abs of the cluster's sum of 1)",
         {{{"correct"},
           "how sure each value is: every cluster's fit measured again R times with this noise and corrected, "
           "giving each fraction and the mean enrichment (with several tracers each peak's fraction and each "
           "tracer's mean enrichment) a standard deviation and a 95 % interval; the standard deviation relative to each "
           "value (0.02 for 2 %) or absolute with the suffix abs (0.001abs of the cluster's sum of 1)"}}},
        {{"--replicates", "R"},
         replicatesText(),
         {{{"correct"}, replicatesText() + " (default " + std::to_string(kDefaultCorrectReplicates) + ")"}}},
        {{"--seed", "S"},
         "the noise's seed, " + RangeText(std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max()) + " (default "
             + std::to_string(kDefaultSeed) + "): a seed gives the same noise every run"},
        {{"--group-by", "COLUMN"},
         "the samples grouped by this column of the measurements table (such as condition): per group and "
         "metabolite the mean, standard deviation and count of each fraction and of the mean enrichment, after "
         "the clusters; with --format tsv this table alone, one row per group, metabolite and species",
         {{{"plot"},
           "plot correct: a figure per value of this column of the measurements table (such as "
           "condition) and metabolite: the mean fraction per species over its samples, one standard deviation as "
           "error bar, a dot per sample, and the mean enrichment in the legend"}}},
        {{"--explain", ""},
         "the text report shows per cluster what each species puts at each measured position, and of that how "
         "much comes from the label itself, the natural isotopes of each element and the tracer's impurity (with "
         "several tracers each one's, per peak)"},
        {{"--explain-file", "FILE"},
         "the same explanation as a TSV file (sample, metabolite, derivative, isotopologue, fitted, species, "
         "source, share), written whole or not at all; with either --format"},
        {{"--jobs", "N"},
         "how many threads correct the clusters and draw the replicates of --noise, " + RangeText(kMinJobs, kMaxJobs)
             + " (default every processor, and at most one per processor); the figures are the same for any "
               "number"},
    };
}

// The options of plot's figure (--group-by is correct's too).
std::vector<Declaration> figureDeclarations()
{
    // --group-by is missing here on purpose of uniqueness: plot's list names it, but its
    // declaration is in correctionDeclarations(), and a second one would make the constructor
    // throw.
    return {
        {{"-o", "FILE"},
         "the figure's file, SVG or PNG as FILE ends in .svg or .png; it is replaced at once, or left as it was "
         "when the figure fails. With a trailing / a folder for the figures, made (with its parents) when it does "
         "not exist"},
        {{"--image", "FORMAT"}, "the format of the figures in a folder (-o DIR/): svg (the default) or png"},
        {{"--width", "N"}, figureSide()},
        {{"--height", "N"}, figureSide()},
        {{"--title", "TEXT"}, "the title of the figure (of every figure in a folder) instead of the formula"},
        {{"--cut", ""},
         "native and mixture as the window calculates them, branches cut at 1e-6 (the default is the exact "
         "pattern)"},
        {{"--sample", "NAME"}, onlyClustersOf("sample")},
        {{"--metabolite", "NAME"}, onlyClustersOf("metabolite")},
        {{"--stacked", ""},
         "plot correct: one bar per sample (per group with --group-by) of each metabolite, its species "
         "fractions stacked from M+0 up (several tracers: by peak, C0N0 up); a fraction above 0 stays visible as "
         "a thin band at least"},
        {{"--heat-map", ""},
         "plot correct of MS/MS clusters: each cluster's corrected species i.j as a heat map, the precursor's "
         "shift across and the product ion's up, in place of its bars"},
    };
}

// Joins the three groups into one list. Their order is the order of the options in
// ProgramOptions(); the help of a command follows its own list instead.
std::vector<Declaration> declarations()
{
    std::vector<Declaration> all = patternDeclarations();
    for (const std::vector<Declaration>& group : {correctionDeclarations(), figureDeclarations()})
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

// A function's static, so that the table can be built from another static's initializer too.
const std::vector<OptionList>& optionLists()
{
    // The table keeps pointers to these elements, so they must stay in place for as long as it
    // lives; a static vector that nobody changes does that. plot names only the figure's options:
    // --table, for example, is found in the list of the command whose calculation is drawn.
    static const std::vector<OptionList> lists = {
        {"native", {"--table", "--exact", "--format"}},
        {"mixture", {"--table", "--exact", "--format"}},
        {"ms-data", {"--method"}},
        {"correct",
         {"--table", "--tracer", "--format", "--metabolites", "--derivatives", "--derivative", "--fragment",
          "--neutral-loss", "--labelable",
          "--tracer-purity", "--no-tracer-natural-abundance", "--resolution", "--resolution-at", "--resolution-formula",
          "--charge", "--noise", "--replicates", "--seed", "--group-by", "--explain", "--explain-file", "--jobs"}},
        {"simulate",
         {"--table", "--tracer", "--format", "--derivative", "--fragment", "--neutral-loss", "--labelable", "--peaks", "--noise", "--replicates",
          "--seed", "--tracer-purity", "--no-tracer-natural-abundance", "--resolution", "--resolution-at",
          "--resolution-formula", "--charge"}},
        {"plot",
         {"-o", "--image", "--width", "--height", "--title", "--cut", "--sample", "--metabolite", "--group-by",
          "--stacked", "--heat-map"}},
    };
    return lists;
}

// The program's own flags, which its usage lines explain.
constexpr KnownOption kProgramFlags[] = {{"--help", ""}, {"-h", ""}, {"--version", ""}};

// The declarations with each command's options drawn from them, checked.
class OptionTable {
public:
    // declarations_ must be filled before the body runs, since declared() searches it from the
    // first list on. The body then builds the commands' entries, which the checks in the second
    // loop need complete.
    OptionTable() : declarations_(declarations())
    {
        for (const OptionList& list : optionLists()) {
            // This reference is good only until the next emplace_back, which may move the entries;
            // it is not used beyond this round of the loop.
            CommandEntry& entry = commands_.emplace_back(CommandEntry{&list, {}});
            // A name without a declaration ends here, as declared() throws for it. The options are
            // copied in the list's order.
            for (std::string_view name : list.options)
                entry.options.push_back(declared(name).option);
        }
        // The program's flags have no Declaration and stand in no command's list, so they skip the
        // checks below, and help() throws for them.
        programOptions_.assign(std::begin(kProgramFlags), std::end(kProgramFlags));
        for (const Declaration& declaration : declarations_) {
            const std::string name(declaration.option.name);
            // declared() returns the first declaration with this name. For a second one with the
            // same name that is another object, so comparing addresses finds the duplicate.
            if (&declared(name) != &declaration)
                throw std::logic_error("the option " + name + " is declared twice");
            // Without this check an option could be declared, and accepted before the command's
            // name, while no command took it.
            if (std::none_of(commands_.begin(), commands_.end(),
                             [&](const CommandEntry& entry) { return takes(entry, name); }))
                throw std::logic_error("the option " + name + " is declared for no command");
            // Catches a wording that help() could never return. A command name that has no list at
            // all, such as a misspelled one, throws from entry().
            for (const Wording& wording : declaration.wordings)
                for (std::string_view command : wording.commands)
                    if (!takes(entry(command), name))
                        throw std::logic_error("the option " + name + " has a wording for " + std::string(command)
                                               + ", which does not take it");
            // Added per declaration, not per command, so --table comes once although four commands
            // take it. ScanOption's lookup needs the whole KnownOption, since valueName tells
            // whether the next word belongs to the option.
            programOptions_.push_back(declaration.option);
        }
    }

    // The span looks into the table's own vector, which does not change after construction.
    std::span<const KnownOption> commandOptions(std::string_view command) const { return entry(command).options; }

    std::span<const KnownOption> programOptions() const { return programOptions_; }

    // Looks for a wording that names the command and falls back to the declaration's text. For
    // --group-by, plot gets its wording about figures, while correct is named in none and gets the
    // text about the table of groups.
    std::string help(std::string_view command, std::string_view option) const
    {
        // Checked first, because the fallback below would otherwise give a text for an option that
        // the command refuses.
        if (!takes(entry(command), option))
            throw std::logic_error(std::string(command) + " takes no option " + std::string(option));
        const Declaration& declaration = declared(option);
        for (const Wording& wording : declaration.wordings)
            if (std::find(wording.commands.begin(), wording.commands.end(), command) != wording.commands.end())
                return wording.text;
        return declaration.text;
    }

private:
    struct CommandEntry {
        // Points into optionLists(), whose static outlives the table: it is finished while the
        // table is still being built, so it is destroyed later.
        const OptionList* list;
        std::vector<KnownOption> options;  // the list's declarations, in its order
    };

    // Looks in the list's names rather than in entry.options; after construction both hold the
    // same names.
    static bool takes(const CommandEntry& entry, std::string_view option)
    {
        return std::find(entry.list->options.begin(), entry.list->options.end(), option) != entry.list->options.end();
    }

    // An unknown command is an error in the program, not in the user's words, hence logic_error
    // instead of UsageError. The caller must have sorted out a mistyped command before.
    const CommandEntry& entry(std::string_view command) const
    {
        const auto found = std::find_if(commands_.begin(), commands_.end(),
                                        [&](const CommandEntry& e) { return e.list->command == command; });
        if (found == commands_.end())
            throw std::logic_error("no command " + std::string(command) + " has a list of options");
        return *found;
    }

    // Returns a reference into declarations_, which the constructor relies on when it compares
    // addresses; a copy would make every option look declared twice.
    const Declaration& declared(std::string_view name) const
    {
        const auto found = std::find_if(declarations_.begin(), declarations_.end(),
                                        [&](const Declaration& d) { return d.option.name == name; });
        if (found == declarations_.end())
            throw std::logic_error("the option " + std::string(name) + " is not declared");
        return *found;
    }

    // Not to be changed after construction: references to its elements and spans over the other
    // two vectors are handed out.
    std::vector<Declaration> declarations_;
    std::vector<CommandEntry> commands_;
    std::vector<KnownOption> programOptions_;
};

const OptionTable& optionTable()
{
    // Built on the first call, and by one thread only if several come at once. If the constructor
    // throws, the static stays unbuilt and the next call tries again, so the error shows each
    // time.
    static const OptionTable table;
    return table;
}

}  // namespace

// The span stays valid until the program's statics are destroyed, so callers may keep it and the
// KnownOption pointers taken from it.
std::span<const KnownOption> CommandOptions(std::string_view command)
{
    return optionTable().commandOptions(command);
}

// FirstValuePosition can walk with this list before the command is known: it has to skip FILE in
// "--table FILE native". Whether the command takes the option is a separate question, answered by
// CommandOptions().
std::span<const KnownOption> ProgramOptions()
{
    return optionTable().programOptions();
}

// The text is returned as a copy and unwrapped; line breaks are left to the caller.
std::string OptionHelp(std::string_view command, std::string_view option)
{
    return optionTable().help(command, option);
}
