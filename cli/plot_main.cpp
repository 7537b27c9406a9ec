// isotope-pattern-plot: the command line with plot drawing the figures itself,
// which isotope-pattern runs for plot.
#include "commands.h"
#include "program.h"

#include <iosfwd>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    return RunProgram(argc, argv,
                      [](const std::vector<std::string>& args, std::istream& in, std::ostream&, std::ostream& err) {
                          return RunPlot(args, in, err);
                      });
}
