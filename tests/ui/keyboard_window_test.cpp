/*
 * Sends key presses to single controls of the form and checks the effect: a calculation, a button
 * click, a copy to the clipboard, or text that changes or stays. Controls are found by their
 * object names, and results are read back from the form's fields, labels and boxes. The last test
 * needs no keys and checks the accessible names.
 */
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>

namespace {

using Keyboard = WindowTest;

TEST_F(Keyboard, ReturnInTheFormulaCalculatesTheNativeMolecule)
{
    typeFormula("CH2");
    QTest::keyClick(&control<QLineEdit>("txtMolecule"), Qt::Key_Return);
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(form_.MoleculeString, "CH2");
    EXPECT_EQ(labelText("lblStatus"), "Formula: CH2");
    EXPECT_TRUE(button("cmdCalcUnlabeled").isEnabled());
}

TEST_F(Keyboard, ReturnOrEnterPressesTheFocusedButton)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* why;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, "Return"},
        {Qt::Key_Enter, Qt::KeypadModifier, "Enter on the keypad"},
        {Qt::Key_Space, Qt::NoModifier, "Space, as before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int clicks = 0;
        const auto connection = QObject::connect(&button("cmdInfo"), &QPushButton::clicked, [&clicks] { ++clicks; });
        QTest::keyClick(&button("cmdInfo"), c.key, c.modifiers);
        // The lambda holds a reference to clicks, which ends with this round. Left connected, it
        // would write to a dead variable on the next click.
        QObject::disconnect(connection);
        EXPECT_EQ(clicks, 1);
    }
    QTest::keyClick(&button("cmdCalculate"), Qt::Key_Return);
    EXPECT_EQ(form_.MoleculeString, "CH2") << "the focused calculate button ran";
}

TEST_F(Keyboard, ResultAndCaptionBoxesAreReadOnlyButSelectable)
{
    calculateNative("CH2");
    const char* const readOnly[] = {"txtResult", "txtResult2", "txtMSdataResult", "txtMarkierungsbeschreibung",
                                    "txtMSdataDescription"};
    for (const char* name : readOnly) {
        SCOPED_TRACE(name);
        QPlainTextEdit& box = control<QPlainTextEdit>(name);
        // Read-only stops the user's typing but not the program, so each box can be given known
        // text first.
        SetBoxText(box, "Mass - Abund.\r\n14  -  100");
        QTest::keyClicks(&box, "typed");
        QTest::keyClick(&box, Qt::Key_Backspace);
        EXPECT_EQ(boxText(name), "Mass - Abund.\r\n14  -  100") << "typing changes nothing";
        // The boxes all get the same text, so without clearing, a copy left from the previous
        // round would let a broken one pass.
        QApplication::clipboard()->clear();
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Mass - Abund.\n14  -  100")
            << "select all and copy work";
    }
    for (const char* name : {"txtMarkierung", "txtMSdataNative", "txtMSdataLabeled"}) {
        SCOPED_TRACE(name);
        // Emptied first, so that the typed 12 is the whole content.
        SetBoxText(control<QPlainTextEdit>(name), "");
        QTest::keyClicks(&control<QPlainTextEdit>(name), "12");
        EXPECT_EQ(boxText(name), "12") << "input columns stay editable";
    }
}

TEST_F(Keyboard, EveryTextBoxHasItsControlNameAsAccessibleName)
{
    std::vector<QWidget*> boxes;
    for (QWidget* box : form_.findChildren<QLineEdit*>())
        boxes.push_back(box);
    for (QWidget* box : form_.findChildren<QPlainTextEdit*>())
        boxes.push_back(box);
    // Guards the loop below, which would pass without checking anything if the search found no
    // boxes.
    EXPECT_EQ(boxes.size(), 10U) << "2 one-line and 8 multi-line boxes";
    for (const QWidget* box : boxes)
        EXPECT_EQ(box->accessibleName(), box->objectName());
}

}  // namespace
