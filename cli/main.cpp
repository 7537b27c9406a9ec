#include "commands.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: isotope-pattern native [--table FILE] FORMULA...\n"
    "\n"
    "  native   the nominal-mass isotope pattern of each FORMULA, in percent of\n"
    "           its largest peak, as the window lists it\n"
    "\n"
    "The isotope table is read from --table FILE, or else from\n"
    "QOB_Isotopetable.txt in the home directory.\n";

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty() || words[0] == "--help" || words[0] == "-h") {
        (words.empty() ? std::cerr : std::cout) << kUsage;
        return words.empty() ? kExitUsage : kExitOk;
    }
    const std::vector<std::string> args(words.begin() + 1, words.end());
    try {
        if (words[0] == "native")
            return RunNative(args, std::cout, std::cerr);
        throw UsageError{"unknown command " + words[0]};
    } catch (const UsageError& e) {
        std::cerr << "isotope-pattern: " << e.message << "\n\n" << kUsage;
        return kExitUsage;
    }
}
