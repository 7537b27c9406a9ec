#include "correction_window.h"
#include "engine.h"
#include "example_table.h"
#include "file_dialogs.h"
#include "form1.h"
#include "installed_files.h"
#include "modal_user_prompts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

constexpr int kExitUsage = 2;

// What the command line asks the program to open.
struct StartRequest {
    PatternMode mode = PatternMode::Enumerated;
    bool correct = false;  // the correction window instead of the calculator
    QString measurements;  // the correction window's files, empty when not given
    QString metabolites;
    QString derivatives;
};

// The program's options and their texts for --help.
class CommandLine {
public:
    CommandLine()
    {
        parser_.setApplicationDescription(QStringLiteral(
            "The isotope pattern calculator for 13C labeling experiments: the window.\n"
            "The isotope table is read from QOB_Isotopetable.txt in the home directory.\n"
            "With --correct it opens the window that corrects measured clusters for natural abundance."));
        parser_.addPositionalArgument(QStringLiteral("MEASUREMENTS"),
                                      QStringLiteral("With --correct: the measurements file to load."),
                                      QStringLiteral("[MEASUREMENTS]"));
        parser_.addOption(exact_);
        parser_.addOption(correct_);
        parser_.addOption(metabolites_);
        parser_.addOption(derivatives_);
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

    // The window asked for, or nothing after a usage message on standard error
    // for an unknown option, an argument or an option that does not go with
    // the window (a typo must not start the window in a mode that was not asked for).
    std::optional<StartRequest> request(const QStringList& arguments)
    {
        const QString problem = parser_.parse(arguments) ? mismatch() : parser_.errorText();
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n\n%s", kWindowProgramName, qPrintable(problem), qPrintable(parser_.helpText()));
            return std::nullopt;
        }
        StartRequest request;
        request.mode = parser_.isSet(exact_) ? PatternMode::Exact : PatternMode::Enumerated;
        request.correct = parser_.isSet(correct_);
        if (!parser_.positionalArguments().isEmpty())
            request.measurements = parser_.positionalArguments().front();
        request.metabolites = parser_.value(metabolites_);
        request.derivatives = parser_.value(derivatives_);
        return request;
    }

private:
    // What does not fit together in the parsed words; empty when all do.
    QString mismatch() const
    {
        const QStringList positional = parser_.positionalArguments();
        if (!parser_.isSet(correct_)) {
            if (!positional.isEmpty())
                return QStringLiteral("unexpected argument ") + positional.front();
            if (parser_.isSet(metabolites_) || parser_.isSet(derivatives_))
                return QStringLiteral("--metabolites and --derivatives go with --correct");
            return {};
        }
        if (positional.size() > 1)
            return QStringLiteral("--correct takes one measurements file, not ") + positional.at(1);
        if (parser_.isSet(exact_))
            return QStringLiteral("--exact is for the calculator, not for --correct");
        return {};
    }

    QCommandLineParser parser_;
    const QCommandLineOption exact_{QStringLiteral("exact"),
                                    QStringLiteral("Calculate the native and labeled patterns exactly, with no "
                                                   "branch of the enumeration cut at 1e-6.")};
    const QCommandLineOption correct_{QStringLiteral("correct"),
                                      QStringLiteral("Open the window that corrects measured clusters for natural "
                                                     "abundance, as isotope-pattern correct does.")};
    const QCommandLineOption metabolites_{QStringLiteral("metabolites"),
                                          QStringLiteral("With --correct: the metabolites file to load."),
                                          QStringLiteral("FILE")};
    const QCommandLineOption derivatives_{QStringLiteral("derivatives"),
                                          QStringLiteral("With --correct: the derivatives file to load."),
                                          QStringLiteral("FILE")};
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
    const std::optional<StartRequest> request = commandLine.request(QCoreApplication::arguments());
    if (!request)
        return kExitUsage;

    const std::filesystem::path programDirectory = RunningProgramDirectory(argv[0]);
    SetExampleTablePath(ExampleTableFor(programDirectory));
    ModalUserPrompts prompts;
    if (request->correct) {
        ModalFileDialogs dialogs;
        CorrectionWindow window(prompts, dialogs, DefaultIsotopeTablePath());
        window.setMeasurementsFile(request->measurements);
        window.setMetabolitesFile(request->metabolites);
        window.setDerivativesFile(request->derivatives);
        window.show();
        return QApplication::exec();
    }
    Engine engine(DefaultIsotopeTablePath());
    Form1 window(engine, prompts, request->mode);
    window.setHelpFile(InstalledReadme(programDirectory));
    window.show();
    return QApplication::exec();
}
