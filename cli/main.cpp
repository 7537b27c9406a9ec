// isotope-pattern: the text commands, and plot through the plot program
// (plot_program.h).
#include "installed_files.h"
#include "plot_program.h"
#include "program.h"

#include <iosfwd>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const char* const invoked = argv[0];
    return RunProgram(argc, argv,
                      [invoked](const std::vector<std::string>& args, std::istream&, std::ostream&, std::ostream& err) {
                          return RunPlotProgram(RunningProgramDirectory(invoked), args, err);
                      });
}
