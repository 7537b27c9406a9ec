#pragma once

#include "engine.h"
#include "form1.h"
#include "named_child.h"
#include "spectrum_plot.h"
#include "temp_files.h"
#include "text_box.h"
#include "user_prompts.h"

#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

// Stands in for the user at the window's dialogs: records every message,
// prompt, question and About box, answers prompts and questions from queues
// (an empty text, as on cancel, or No when empty).
class RecordingPrompts : public UserPrompts {
public:
    struct Prompt {
        std::string prompt;
        std::string title;
    };

    void showMessage(QWidget*, const QString& message) override { messages.push_back(message.toStdString()); }
    QString askText(QWidget*, const QString& prompt, const QString& title) override
    {
        prompts.push_back({prompt.toStdString(), title.toStdString()});
        if (answers.empty())
            return QString();
        const QString answer = answers.front();
        answers.pop_front();
        return answer;
    }

    void showAbout(QWidget*, const QString& title, const QString& text) override
    {
        abouts.push_back({text.toStdString(), title.toStdString()});
    }

    bool askYesNo(QWidget*, const QString& question) override
    {
        questions.push_back(question.toStdString());
        if (yesNoAnswers.empty())
            return false;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }

    std::vector<std::string> messages;
    std::vector<Prompt> prompts;
    std::vector<Prompt> abouts;  // the text as prompt
    std::deque<QString> answers;
    std::vector<std::string> questions;  // of askYesNo
    std::deque<bool> yesNoAnswers;       // No, as on Escape, when empty
};

// A shown window on an engine that reads its own table, written by the test.
class WindowTest : public testing::Test {
protected:
    explicit WindowTest(const std::string& table = kCH2Table)
        : tablePath_(directory_.write("QOB_Isotopetable.txt", table)), engine_(tablePath_),
          form_(engine_, prompts_)
    {
        form_.show();
    }

    template <typename Control>
    Control& control(const char* name)
    {
        return NamedChild<Control>(form_, name);
    }
    QPushButton& button(const char* name) { return control<QPushButton>(name); }
    SpectrumPlot& plot() { return control<SpectrumPlot>("pctGraf"); }
    std::string boxText(const char* name) { return BoxText(control<QPlainTextEdit>(name)); }
    std::string labelText(const char* name) { return control<QLabel>(name).text().toStdString(); }

    void typeFormula(const QString& formula)
    {
        QLineEdit& line = control<QLineEdit>("txtMolecule");
        line.clear();
        QTest::keyClicks(&line, formula);
    }
    void calculateNative(const QString& formula)
    {
        typeFormula(formula);
        QTest::mouseClick(&button("cmdCalculate"), Qt::LeftButton);
    }
    // Replaces the whole text of a multi-line box as a user does: select all,
    // delete, then each line with Return between them (none after the last).
    void typeLines(const char* box, const std::vector<std::string>& lines)
    {
        QPlainTextEdit& edit = control<QPlainTextEdit>(box);
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(&edit, Qt::Key_Return);
            QTest::keyClicks(&edit, QString::fromStdString(lines[i]));
        }
    }

    // Every text, caption and button state of the window and its whole state.
    std::map<std::string, std::string> snapshot()
    {
        std::map<std::string, std::string> values;
        for (const QLabel* label : form_.findChildren<QLabel*>())
            values[label->objectName().toStdString()] = label->text().toStdString();
        for (const QLineEdit* line : form_.findChildren<QLineEdit*>())
            values[line->objectName().toStdString()] = line->text().toStdString();
        for (const QPlainTextEdit* box : form_.findChildren<QPlainTextEdit*>())
            values[box->objectName().toStdString()] = BoxText(*box);
        for (const QPushButton* push : form_.findChildren<QPushButton*>())
            values[push->objectName().toStdString()] = push->isEnabled() ? "enabled" : "disabled";
        std::string pattern;
        for (const PatternRow& row : form_.NativePattern)
            pattern += std::to_string(row.mass) + ":" + std::to_string(row.percent) + " ";
        values["MoleculeString"] = form_.MoleculeString;
        values["NativePattern"] = pattern;
        values["NativePeakCount"] = std::to_string(form_.NativePeakCount);
        values["BaseMass"] = std::to_string(form_.BaseMass);
        values["CarbonCount"] = std::to_string(form_.CarbonCount);
        values["XCount"] = std::to_string(form_.XCount);
        values["AxisStartMass"] = std::to_string(form_.AxisStartMass);
        values["MsRowCount"] = std::to_string(form_.MsRowCount);
        values["IsotopologueFormula"] = form_.IsotopologueFormula;
        std::string matrix = std::to_string(form_.MsMatrix.columnCount()) + "x"
                             + std::to_string(form_.MsMatrix.positionCount()) + ":";
        for (int column = 0; column < form_.MsMatrix.columnCount(); ++column)
            for (int position = 0; position < form_.MsMatrix.positionCount(); ++position)
                matrix += " " + std::to_string(std::bit_cast<std::uint64_t>(form_.MsMatrix(column, position)));
        values["MsMatrix"] = matrix;
        const QImage& image = plot().image();
        values["pctGraf image"] = std::to_string(
            qHash(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())));
        return values;
    }

    TempDir directory_;
    std::filesystem::path tablePath_;
    Engine engine_;
    RecordingPrompts prompts_;
    Form1 form_;
};

// Whether a pixel of color lies within one pixel of where the user point falls.
inline bool colorNear(const SpectrumPlot& plot, double x, double y, QRgb color)
{
    const QPointF at = plot.toPixels(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint pixel(static_cast<int>(at.x()) + dx, static_cast<int>(at.y()) + dy);
            if (plot.image().valid(pixel) && plot.image().pixel(pixel) == color)
                return true;
        }
    return false;
}

inline int countColor(const QImage& image, const QRect& area, QRgb color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && image.pixel(x, y) == color)
                ++count;
    return count;
}

// text with every '.' written as the window writes a decimal point: the user's
// locale's, or '.' where that is not one ASCII character.
inline std::string localized(std::string text)
{
    constexpr char16_t kFirstNonAscii = 0x80;
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < kFirstNonAscii)
        for (char& c : text)
            if (c == '.')
                c = point.at(0).toLatin1();
    return text;
}

// Makes dir the process's working directory for one scope.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& dir) : previous_(QDir::currentPath())
    {
        QDir::setCurrent(QString::fromStdString(dir.string()));
    }
    ~WorkingDirectory() { QDir::setCurrent(previous_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    QString previous_;
};
