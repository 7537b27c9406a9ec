/*
 * Checks how the window's plain-text boxes show and bound their text: unwrapped lines, columns
 * that scroll together, a horizontal bar for wide lines, and a limit on characters and lines. The
 * tests fill a box through SetBoxText and drive it with key clicks, scroll bars or the clipboard.
 * Layout tests run the event loop before they read block layouts or scroll bars, since Qt settles
 * both only then. The limit tests read the outcome from the box's text and from the messages
 * collected in prompts_.
 */
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include "box_limits.h"

#include <string>

namespace {

// The rows of box that show more than one line of text.
std::vector<int> wrappedBlocks(const QPlainTextEdit& box)
{
    std::vector<int> wrapped;
    // A block is one line of the text, and its layout counts the rows it takes on screen, so more
    // than one row means it was wrapped.
    for (QTextBlock block = box.document()->firstBlock(); block.isValid(); block = block.next())
        if (block.layout()->lineCount() > 1)
            wrapped.push_back(block.blockNumber());
    return wrapped;
}

// The number of the line shown at the top of box.
int topLine(const QPlainTextEdit& box)
{
    // The point is in viewport coordinates, just inside the top left corner. Block numbers start
    // at 0, so 0 means the box is scrolled to its top.
    return box.cursorForPosition(QPoint(1, 1)).blockNumber();
}

using ListBoxes = WindowTest;

TEST_F(ListBoxes, NoBoxWrapsItsLines)
{
    // 60 lines bring up the vertical scroll bar, which narrows the box.
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "1049  -  100.05\r\n";
    // The short lines have blanks to break at; this one has none, so it catches wrapping in the
    // middle of a word too.
    text += std::string(200, '7');
    // The boxes come from the widget tree and not from a list of names, so a box added to the form
    // is checked as well.
    for (QPlainTextEdit* box : form_.findChildren<QPlainTextEdit*>()) {
        SCOPED_TRACE(box->objectName().toStdString());
        SetBoxText(*box, text);
        QApplication::processEvents();
        EXPECT_EQ(wrappedBlocks(*box), std::vector<int>{});
    }
}

TEST_F(ListBoxes, LabelCaptionsStayOneLineBesideTheirFractionsFrom37CarbonsOn)
{
    // 40 carbons can carry 0 to 40 labels, hence 41 lines.
    calculateNative("C40H2");
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    QPlainTextEdit& captions = control<QPlainTextEdit>("txtMarkierungsbeschreibung");
    QPlainTextEdit& fractions = control<QPlainTextEdit>("txtMarkierung");
    QApplication::processEvents();
    ASSERT_TRUE(fractions.verticalScrollBar()->isVisible()) << "41 lines are more than the column shows";
    EXPECT_EQ(wrappedBlocks(captions), std::vector<int>{});
    EXPECT_EQ(wrappedBlocks(fractions), std::vector<int>{});

    QTest::keyClick(&fractions, Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(topLine(fractions), 0) << "the fractions scrolled";
    EXPECT_EQ(topLine(captions), topLine(fractions)) << "the captions followed";
    captions.verticalScrollBar()->setValue(2);  // as the wheel over the captions does
    EXPECT_EQ(topLine(fractions), 2);
}

TEST_F(ListBoxes, TheThreeMsDataColumnsScrollTogether)
{
    const char* const columns[] = {"txtMSdataDescription", "txtMSdataNative", "txtMSdataLabeled"};
    std::string text = "0";
    for (int i = 1; i < 60; ++i)
        text += "\r\n" + std::to_string(i);
    for (const char* name : columns)
        SetBoxText(control<QPlainTextEdit>(name), text);
    QApplication::processEvents();
    for (const char* moved : columns) {
        SCOPED_TRACE(moved);
        QTest::keyClick(&control<QPlainTextEdit>(moved), Qt::Key_End, Qt::ControlModifier);
        const int top = topLine(control<QPlainTextEdit>(moved));
        EXPECT_GT(top, 0);
        for (const char* other : columns)
            EXPECT_EQ(topLine(control<QPlainTextEdit>(other)), top) << other;
        // Back to the top, so that the next column also starts at 0 and its top line above 0
        // proves that it moved.
        QTest::keyClick(&control<QPlainTextEdit>(moved), Qt::Key_Home, Qt::ControlModifier);
        for (const char* other : columns)
            EXPECT_EQ(topLine(control<QPlainTextEdit>(other)), 0) << other;
    }
}

// A line wider than its box brings up a horizontal scroll bar, so that no
// number is shown cut ("1234567" as "12345"); a narrow one brings up none.
TEST_F(ListBoxes, AWideLineGetsAHorizontalScrollBar)
{
    struct Case {
        const char* box;
        std::string wide;  // wider than the box
        std::string narrow;
    };
    const Case cases[] = {
        {"txtMSdataNative", localized("1234567.5"), "5"},
        {"txtMSdataLabeled", "1234567", "5"},
        {"txtMSdataDescription", "M+1234567", "M+1"},
        {"txtResult", localized("1049  -  100.051234567891"), "1  -  1"},
        {"txtResult2", localized("1049  -  100.051234567891"), "1  -  1"},
        {"txtMSdataResult", localized("0 x: \t1234567.89"), "0 x:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        QPlainTextEdit& box = control<QPlainTextEdit>(c.box);
        // The narrow text goes first: a bar that is shown permanently would pass the wide check
        // but fails here.
        SetBoxText(box, c.narrow + "\r\n" + c.narrow);
        QApplication::processEvents();
        EXPECT_FALSE(box.horizontalScrollBar()->isVisible()) << "a narrow text needs no bar";
        SetBoxText(box, c.narrow + "\r\n" + c.wide);
        QApplication::processEvents();
        EXPECT_TRUE(box.horizontalScrollBar()->isVisible());
        EXPECT_GT(box.horizontalScrollBar()->maximum(), 0) << "the line can be scrolled into view";
    }
}

// Pastes through the box's own paste path, as Ctrl+V does.
class LargePaste : public WindowTest {
protected:
    QPlainTextEdit& fractions() { return control<QPlainTextEdit>("txtMarkierung"); }

    void paste(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        // Inserts at the cursor or in place of a selection, so a test sets those before it calls
        // this.
        fractions().paste();
    }
};

TEST_F(LargePaste, APasteBeyondTheBoundIsRefusedAndTheBoxStays)
{
    struct Case {
        const char* why;
        QString text;
    };
    // The box holds the 2 lines "30" and "70", 4 characters.
    QString lines;
    // Runs kMaxBoxLines - 1 times. The first "1" joins the line "70" and every break adds a line,
    // so the box would hold 2 + kMaxBoxLines - 1, one too many.
    for (std::size_t i = 0; i + 1 < kMaxBoxLines; ++i)
        lines += QStringLiteral("1\n");
    // Line breaks do not count as characters: 4 present and kMaxBoxCharacters - 3 pasted make the
    // bound plus 1.
    const Case cases[] = {
        {"one line of 1 MB", QString(1000000, QLatin1Char('1'))},
        {"one character more than the bound", QString(kMaxBoxCharacters - 3, QLatin1Char('1'))},
        {"one line more than the bound", lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetBoxText(fractions(), "30\r\n70");
        fractions().moveCursor(QTextCursor::End);
        prompts_.messages.clear();
        paste(c.text);
        ASSERT_EQ(prompts_.messages.size(), 1U);
        // With the start position 0, rfind can match only at the beginning, so this compares a
        // prefix.
        EXPECT_EQ(prompts_.messages[0].rfind("The text was not taken: the box would hold ", 0), 0U)
            << prompts_.messages[0];
        EXPECT_EQ(boxText("txtMarkierung"), "30\r\n70") << "the box is as it was";
    }
}

TEST_F(LargePaste, UpToTheBoundItIsTaken)
{
    struct Case {
        const char* why;
        QString text;
        bool replaceAll;
    };
    // The box holds the 2 lines "30" and "70", 4 characters.
    QString lines;
    // Bare breaks leave the character count at 4, and kMaxBoxLines - 2 of them added to the 2
    // lines reach the line bound exactly.
    for (std::size_t i = 0; i + 2 < kMaxBoxLines; ++i)
        lines += QStringLiteral("\n");
    const Case cases[] = {
        {"characters up to the bound", QString(kMaxBoxCharacters - 4, QLatin1Char('1')), false},
        {"lines up to the bound", lines, false},
        {"the bound in place of the selected text", QString(kMaxBoxCharacters, QLatin1Char('1')), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // An accepted paste changes the box, so every case starts from the same two lines.
        SetBoxText(fractions(), "30\r\n70");
        fractions().moveCursor(QTextCursor::End);
        // The 4 selected characters are replaced and so do not count; without the selection this
        // paste would be 4 over the bound.
        if (c.replaceAll)
            fractions().selectAll();
        prompts_.messages.clear();
        paste(c.text);
        EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
        EXPECT_NE(boxText("txtMarkierung"), "30\r\n70") << "the paste was taken";
    }
}

TEST_F(LargePaste, TypingIntoAFullBoxIsRefused)
{
    SetBoxText(fractions(), std::string(kMaxBoxCharacters, '1'));
    fractions().moveCursor(QTextCursor::End);
    QTest::keyClick(&fractions(), Qt::Key_2);
    ASSERT_EQ(prompts_.messages.size(), 1U);
    EXPECT_EQ(BoxText(fractions()), std::string(kMaxBoxCharacters, '1'));
    // The refusal concerns growth only: a full box must still accept a deletion, or the user could
    // not get below the bound again.
    QTest::keyClick(&fractions(), Qt::Key_Backspace);
    EXPECT_EQ(BoxText(fractions()).size(), kMaxBoxCharacters - 1) << "deleting still works";
}

}  // namespace
