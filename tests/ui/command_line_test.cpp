/*
 * Starts the built program as a child process and checks its exit code and what it writes. Each
 * test passes its words to runProgram, which waits for the child to end and returns the exit code
 * and both output streams in a ProgramRun. Help and version must succeed on standard output with
 * no display set, while bad arguments must end with code 2 and an explanation on standard error.
 * The runs share no state, so the tests can go in any order.
 */
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>

namespace {

struct ProgramRun {
    // Stays -1 when the run gave no exit code of its own, so a check for 0 or 2 fails after a hang
    // or a crash.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The built isotope-calculator with arguments, without any display: what must
// answer there must not need the window.
ProgramRun runProgram(const QStringList& arguments, bool offscreen = false)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // An inherited platform choice would otherwise decide whether a display is needed.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (offscreen)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ISOTOPE_CALCULATOR_EXE), arguments);
    constexpr int kHangGuardMilliseconds = 20000;
    // Also false when the program could not be started; the result is then -1 with both texts
    // empty.
    if (!process.waitForFinished(kHangGuardMilliseconds)) {
        process.kill();
        // Waits again so that the killed child has ended before its QProcess is destroyed.
        process.waitForFinished();
        return {};
    }
    // The exit code means something only after a normal exit; a crash gives -1 but keeps the
    // output for the failure message.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

TEST(CalculatorCommandLine, HelpNamesTheModesWithoutADisplay)
{
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const ProgramRun run = runProgram({QString::fromLatin1(option)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("--exact"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("--correct"), std::string::npos) << run.out;
    }
}

TEST(CalculatorCommandLine, VersionIsTheProjectsWithoutADisplay)
{
    for (const char* option : {"--version", "-v"}) {
        SCOPED_TRACE(option);
        const ProgramRun run = runProgram({QString::fromLatin1(option)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Compares the whole output, so even one extra line fails.
        EXPECT_EQ(run.out, std::string("isotope-calculator ") + ISOTOPE_VERSION + "\n");
    }
}

TEST(CalculatorCommandLine, AnUnknownOptionOrArgumentIsAUsageError)
{
    // A typo must not start the window in another mode than the one asked for.
    struct Case {
        QStringList words;
        const char* said;
    };
    const Case cases[] = {
        {{QStringLiteral("--exakt")}, "Unknown option 'exakt'"},
        {{QStringLiteral("exact")}, "unexpected argument exact"},
        // the correction window's files go with --correct only
        {{QStringLiteral("--metabolites"), QStringLiteral("m.tsv")}, "go with --correct"},
        {{QStringLiteral("--correct"), QStringLiteral("a.tsv"), QStringLiteral("b.tsv")},
         "one measurements file, not b.tsv"},
        {{QStringLiteral("--correct"), QStringLiteral("--exact")}, "--exact is for the calculator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(QLatin1Char(' ')).toStdString());
        // Offscreen, so that a missing display cannot end the program before it has judged its
        // arguments.
        const ProgramRun run = runProgram(c.words, true);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--exact"), std::string::npos) << "with the usage: " << run.err;
    }
}

}  // namespace
