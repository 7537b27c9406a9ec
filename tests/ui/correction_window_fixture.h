#pragma once

// What the correction window's tests share: the window in a folder of the
// test's own, its dialogs answered from a queue, the example files and the
// command line's words for the same correction.

#include "cli/program_run.h"
#include "correction_window.h"
#include "file_dialogs.h"
#include "named_child.h"
#include "temp_files.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline constexpr int kRunTimeoutMilliseconds = 60000;

inline std::filesystem::path sourceFile(const char* relative)
{
    return std::filesystem::path(ISOTOPE_SOURCE_DIR) / relative;
}

inline QString qtPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Stands in for the user at the file dialogs: answers from a queue (empty, as
// on cancel, when it is empty) and records the folder each one opened in
// and what an open dialog offered.
class AnsweringDialogs : public FileDialogs {
public:
    QString openFileName(QWidget*, const QString&, const QString& folder, const QString& filter) override
    {
        starts.push_back(folder.toStdString());
        filters.push_back(filter.toStdString());
        return next();
    }
    QString saveFileName(QWidget*, const QString&, const QString& start, const QString&) override
    {
        starts.push_back(start.toStdString());
        return next();
    }
    QString folderName(QWidget*, const QString&, const QString& folder) override
    {
        starts.push_back(folder.toStdString());
        return next();
    }

    std::deque<QString> answers;
    std::vector<std::string> starts;
    std::vector<std::string> filters;  // of the open dialogs

private:
    QString next()
    {
        if (answers.empty())
            return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The figures of correct's confidence lines ("M+0<TAB>50.01 % ± 0.36 (49.3 – 50.6)")
// in report, in their order, with the locale's decimal mark as the window writes them.
inline std::vector<std::string> confidenceFigures(const std::string& report)
{
    std::vector<std::string> figures;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.find("\xC2\xB1") != std::string::npos)
            figures.push_back(localized(line.substr(line.find('\t') + 1)));
    return figures;
}

// The files of one correction and the words that give the command line the same run.
struct CorrectionCase {
    const char* name;
    std::filesystem::path table;
    std::filesystem::path measurements;
    std::filesystem::path metabolites;
    std::filesystem::path derivatives;  // empty for none
    int tracerChoice;                   // row of the window's tracer list
    std::string tracerOption;           // the same as correct's --tracer
};

inline std::vector<std::string> correctWords(const CorrectionCase& c)
{
    std::vector<std::string> words{"correct", "--table", c.table.string(), "--tracer", c.tracerOption,
                                   "--format", "tsv", "--metabolites", c.metabolites.string()};
    if (!c.derivatives.empty()) {
        words.emplace_back("--derivatives");
        words.push_back(c.derivatives.string());
    }
    words.push_back(c.measurements.string());
    return words;
}

// A correction window with its settings, files and dialogs in a folder of the test's own.
class CorrectionWindowTest : public testing::Test {
protected:
    CorrectionWindowTest() : window_(prompts_, dialogs_, NaturalTablePath())
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtPath(directory_.path() / "settings"));
        window_.show();
    }
    ~CorrectionWindowTest() override
    {
        // A discarded run may still be going; it must end before the next test.
        QThreadPool::globalInstance()->waitForDone();
    }

    template <typename Widget>
    Widget& widget(const char* name)
    {
        return NamedChild<Widget>(window_, name);
    }
    QPushButton& button(const char* name) { return widget<QPushButton>(name); }
    QTableView& results() { return widget<QTableView>("results"); }
    std::string status() { return widget<QLabel>("status").text().toStdString(); }

    void load(const CorrectionCase& c)
    {
        window_.setTableFile(qtPath(c.table));
        window_.setMeasurementsFile(qtPath(c.measurements));
        window_.setMetabolitesFile(qtPath(c.metabolites));
        window_.setDerivativesFile(c.derivatives.empty() ? QString() : qtPath(c.derivatives));
        widget<QComboBox>("tracer").setCurrentIndex(c.tracerChoice);
    }

    // Presses Correct and waits for the outcome to be shown.
    void correctAndWait()
    {
        QSignalSpy ended(&window_, &CorrectionWindow::correctionEnded);
        QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
        ASSERT_TRUE(ended.count() > 0 || ended.wait(kRunTimeoutMilliseconds)) << "the correction did not end";
    }

    // The text of a cell of the results table as it is shown (sorted).
    std::string resultCell(int row, int column)
    {
        return results().model()->index(row, column).data().toString().toStdString();
    }

    CorrectionCase exampleCase() const
    {
        return {"example batch", NaturalTablePath(), sourceFile("examples/measurements.tsv"),
                sourceFile("examples/metabolites.tsv"), sourceFile("examples/derivatives.tsv"), 0, "C=X"};
    }

    // The example files, the measurements a batch of that many glucose clusters, one per sample.
    CorrectionCase glucoseBatch(int clusters) const
    {
        std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
        for (int s = 0; s < clusters; ++s)
            for (const char* row : {"\t0\t465120\n", "\t1\t31790\n", "\t2\t6710\n"})
                measurements += "S" + std::to_string(s) + "\tglucose" + row;
        CorrectionCase large = exampleCase();
        large.measurements = directory_.write("large.tsv", measurements);
        large.derivatives.clear();
        return large;
    }

    // The README's two-tracer alanine (13C and 15N at Orbitrap 140,000 at m/z
    // 200), its eight peaks measured in that many samples, the window set for it.
    void loadTwoTracerAlanine(int samples)
    {
        const std::string rows = FileContents(sourceFile("examples/alanine-13C-15N.tsv"));
        const std::string header = rows.substr(0, rows.find('\n') + 1);
        std::string measurements = header;
        for (int s = 0; s < samples; ++s) {
            std::istringstream lines(rows.substr(header.size()));
            for (std::string line; std::getline(lines, line);)
                measurements += "S" + std::to_string(s) + line.substr(line.find('\t')) + "\n";
        }
        load({"alanine", sourceFile("examples/isotopes-15N-exact.txt"),
              samples == 1 ? sourceFile("examples/alanine-13C-15N.tsv")
                           : directory_.write("alanine-" + std::to_string(samples) + ".tsv", measurements),
              sourceFile("examples/metabolites.tsv"), {}, 0, "C=X"});
        widget<QComboBox>("secondTracer").setCurrentIndex(2);  // 15N
        widget<QComboBox>("resolution").setCurrentIndex(1);
        widget<QLineEdit>("resolvingPower").setText(QStringLiteral("140000"));
        widget<QLineEdit>("resolutionAt").setText(QStringLiteral("200"));
    }

    // The one-carbon batch: A, B and C corrected, D failed (no formula), E not detected.
    CorrectionCase mixedBatch() const
    {
        return {"mixed", NaturalTablePath(),
                directory_.write("mixed.tsv", "sample\tmetabolite\tisotopologue\tarea\n"
                                              "A\tmethane\t0\t90\nA\tmethane\t1\t10\n"
                                              "B\tmethane\t0\t0\nB\tmethane\t1\t100\n"
                                              "C\tmethane\t0\t50\nC\tmethane\t1\t50\n"
                                              "D\tethane\t0\t50\nD\tethane\t1\t50\n"
                                              "E\tmethane\t0\t0\nE\tmethane\t1\t0\n"),
                directory_.write("methane.tsv", "name\tformula\nmethane\tCH4\n"), {}, 0, "C=X"};
    }

    // Save all figures... into folder in the list's format (0 SVG, 1 PNG),
    // waiting for the outcome when the save starts.
    void saveAllFigures(const std::filesystem::path& folder, int format = 0)
    {
        widget<QComboBox>("figureFormat").setCurrentIndex(format);
        dialogs_.answers.push_back(qtPath(folder));
        QSignalSpy ended(&window_, &CorrectionWindow::figureFolderEnded);
        QTest::mouseClick(&button("saveAllFiguresButton"), Qt::LeftButton);
        if (window_.figureFolderRunning()) {
            ASSERT_TRUE(ended.wait(kRunTimeoutMilliseconds)) << "the figures were not written";
        }
    }

    TempDir directory_;
    RecordingPrompts prompts_;
    AnsweringDialogs dialogs_;
    CorrectionWindow window_;
};

// Every file in folder by name, with its bytes.
inline std::map<std::string, std::string> filesIn(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = FileContents(entry.path());
    return files;
}

// plot correct's words for the files of c, into folder.
inline std::vector<std::string> plotWords(const CorrectionCase& c, const std::filesystem::path& folder, const char* image)
{
    std::vector<std::string> words = correctWords(c);
    const auto format = std::find(words.begin(), words.end(), "--format");
    words.erase(format, format + 2);
    words.insert(words.begin(), "plot");
    words.insert(words.end(), {"-o", folder.string() + "/", "--image", image});
    return words;
}
