#include "engine.h"
#include "example_table.h"
#include "form1.h"
#include "installed_files.h"
#include "modal_user_prompts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <optional>

namespace {

constexpr int kExitUsage = 2;

// The program's options and their texts for --help.
class CommandLine {
public:
    CommandLine()
    {
        parser_.setApplicationDescription(QStringLiteral(
            "The isotope pattern calculator for 13C labeling experiments: the window.\n"
            "The isotope table is read from QOB_Isotopetable.txt in the home directory."));
        parser_.addOption(exact_);
        parser_.addOption(help_);
        parser_.addOption(version_);
    }

    // Answers --help and --version on standard output and returns the exit
    // code; nothing when neither is asked for. Other words are not judged yet.
    std::optional<int> answerHelpOrVersion(const QStringList& arguments)
    {
        parser_.parse(arguments);
        if (parser_.isSet(help_)) {
            std::fputs(qPrintable(parser_.helpText()), stdout);
            return 0;
        }
        if (parser_.isSet(version_)) {
            std::printf("%s %s\n", kWindowProgramName, ISOTOPE_VERSION);
            return 0;
        }
        return std::nullopt;
    }

    // The pattern mode asked for, or nothing after a usage message on standard
    // error for an unknown option or an argument (a typo must not start the
    // window in a mode that was not asked for).
    std::optional<PatternMode> mode(const QStringList& arguments)
    {
        QString problem;
        if (!parser_.parse(arguments))
            problem = parser_.errorText();
        else if (!parser_.positionalArguments().isEmpty())
            problem = QStringLiteral("unexpected argument ") + parser_.positionalArguments().front();
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n\n%s", kWindowProgramName, qPrintable(problem), qPrintable(parser_.helpText()));
            return std::nullopt;
        }
        return parser_.isSet(exact_) ? PatternMode::Exact : PatternMode::Enumerated;
    }

private:
    QCommandLineParser parser_;
    const QCommandLineOption exact_{QStringLiteral("exact"),
                                    QStringLiteral("Calculate the native and labeled patterns exactly, with no "
                                                   "branch of the enumeration cut at 1e-6.")};
    const QCommandLineOption help_{{QStringLiteral("h"), QStringLiteral("help")},
                                   QStringLiteral("Show this help and end.")};
    const QCommandLineOption version_{{QStringLiteral("v"), QStringLiteral("version")},
                                      QStringLiteral("Show the version and end.")};
};

}  // namespace

int main(int argc, char* argv[])
{
    CommandLine commandLine;
    {
        // A core application only, so that --help and --version answer without a display.
        const QCoreApplication answering(argc, argv);
        if (const std::optional<int> exitCode = commandLine.answerHelpOrVersion(QCoreApplication::arguments()))
            return *exitCode;
    }
    // The window's application takes its own options (-platform, -style ...) off
    // the arguments first; what remains must be the program's.
    QApplication application(argc, argv);
    const std::optional<PatternMode> mode = commandLine.mode(QCoreApplication::arguments());
    if (!mode)
        return kExitUsage;

    SetExampleTablePath(InstalledExampleTable(RunningProgramDirectory(argv[0])));
    Engine engine(DefaultIsotopeTablePath());
    ModalUserPrompts prompts;
    Form1 window(engine, prompts, *mode);
    window.show();
    return QApplication::exec();
}
