/*
 * Opens the real dialogs of ModalUserPrompts and checks what they show and what each call returns.
 * The calls block until their dialog closes, so each test arms whenModal first and then makes the
 * call. The timer armed there fires inside the dialog's own event loop, where the callback checks
 * the dialog and closes it, which lets the blocked call return. A callback that left its dialog
 * open would hang the run.
 */
#include "modal_user_prompts.h"

#include "engine.h"
#include "form1.h"
#include "named_child.h"
#include "temp_files.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Runs inspect on the modal dialog of type Dialog as soon as it is up.
template <typename Dialog>
void whenModal(std::function<void(Dialog&)> inspect)
{
    // The callback outlives this function and may hold references to the caller's locals, so the
    // dialog has to come up before those leave scope. The application owns a timer that finds no
    // dialog.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, inspect] {
        // The cast gives null both when no modal widget is up and when it is of another type;
        // either way the next tick tries again.
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // Stopped before inspect runs, so that events handled while the dialog closes cannot
            // start a second inspection. Deletion is deferred because the timer is still emitting
            // its signal.
            poll->stop();
            poll->deleteLater();
            inspect(*dialog);
        }
    });
    poll->start(10);
}

TEST(ModalUserPrompts, MessageBoxHasTheTitleTheTextAndOnlyOk)
{
    // The expectations sit in the callback, so without this flag the test would pass even if no
    // box came up.
    bool seen = false;
    whenModal<QMessageBox>([&seen](QMessageBox& box) {
        seen = true;
        EXPECT_EQ(box.windowTitle().toStdString(), "Isotope pattern calculator");
        EXPECT_EQ(box.text().toStdString(), "ERROR: The formula is incorrect. <b>");
        // text() returns the same string in any format; the plain format is what makes the box
        // show <b> literally instead of as markup.
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
        // Counts custom buttons too, which standardButtons() would not list.
        EXPECT_EQ(box.buttons().size(), 1);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        EXPECT_TRUE(box.isModal());
        box.button(QMessageBox::Ok)->click();
    });
    ModalUserPrompts prompts;
    prompts.showMessage(nullptr, QStringLiteral("ERROR: The formula is incorrect. <b>"));
    EXPECT_TRUE(seen);
}

TEST(ModalUserPrompts, AboutBoxShowsItsTextAsWrittenWithOnlyOk)
{
    bool seen = false;
    const QString text = QStringLiteral("isotope-calculator 1.0\ntables/<b>/QOB_Isotopetable.txt");
    whenModal<QMessageBox>([&](QMessageBox& box) {
        seen = true;
        EXPECT_EQ(box.windowTitle().toStdString(), "About Isotope pattern calculator");
        EXPECT_EQ(box.text(), text);
        EXPECT_EQ(box.textFormat(), Qt::PlainText) << "a path is no markup";
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        EXPECT_TRUE(box.isModal());
        box.button(QMessageBox::Ok)->click();
    });
    ModalUserPrompts prompts;
    prompts.showAbout(nullptr, QStringLiteral("About Isotope pattern calculator"), text);
    EXPECT_TRUE(seen);
}

// The info button through the real box: it opens, names the program and its
// version, and closes with OK.
TEST(ModalUserPrompts, TheInfoButtonOpensTheAboutBox)
{
    const TempDir directory;
    Engine engine(directory.write("QOB_Isotopetable.txt", kCH2Table));
    ModalUserPrompts prompts;
    Form1 window(engine, prompts);
    window.show();
    std::string shown;
    whenModal<QMessageBox>([&shown](QMessageBox& box) {
        shown = box.text().toStdString();
        box.button(QMessageBox::Ok)->click();
    });
    NamedChild<QPushButton>(window, "cmdInfo").click();
    // rfind from position 0 is a prefix test. The newline ends the version: if it is 1.0, a text
    // starting with 1.0.1 fails, as does the empty string left when no box opened.
    EXPECT_EQ(shown.rfind(std::string("isotope-calculator ") + ISOTOPE_VERSION + "\n", 0), 0U) << shown;
    EXPECT_TRUE(window.isVisible());
}

TEST(ModalUserPrompts, AQuestionIsYesOnlyWhenYesIsPressed)
{
    struct Case {
        const char* why;
        QMessageBox::StandardButton pressed;  // NoButton: the box closed with Escape
        bool answer;
    };
    const Case cases[] = {
        {"yes", QMessageBox::Yes, true},
        {"no", QMessageBox::No, false},
        {"closed", QMessageBox::NoButton, false},
    };
    const QString question = QStringLiteral("2 of the 2 figures' files are in <b> already. Replace them?");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Armed again for each case, since one poll serves one dialog.
        whenModal<QMessageBox>([&](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle().toStdString(), "Isotope pattern calculator");
            EXPECT_EQ(box.text(), question);
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No)) << "Return must not replace files";
            // Escape goes through the box's own key handling, so this case also shows that the
            // question can be dismissed without a button and then counts as No.
            if (c.pressed == QMessageBox::NoButton)
                QTest::keyClick(&box, Qt::Key_Escape);
            else
                box.button(c.pressed)->click();
        });
        ModalUserPrompts prompts;
        EXPECT_EQ(prompts.askYesNo(nullptr, question), c.answer);
    }
}

TEST(ModalUserPrompts, PromptReturnsTheTypedTextOrNothingOnCancel)
{
    struct Case {
        const char* why;
        bool accept;
        const char* typed;
        const char* result;
    };
    // The last two rows both give an empty text: a caller cannot tell a cancelled prompt from one
    // confirmed empty. The second also shows that text typed before cancelling is dropped.
    const Case cases[] = {
        {"confirmed", true, "spectrum", "spectrum"},
        {"cancelled after typing", false, "spectrum", ""},
        {"confirmed empty", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        whenModal<QInputDialog>([&c](QInputDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), "save image");
            EXPECT_EQ(dialog.labelText().toStdString(), "enter a filename without extension");
            // Has to come before setTextValue, which overwrites the initial value.
            EXPECT_TRUE(dialog.textValue().isEmpty()) << "the field starts empty";
            dialog.setTextValue(QString::fromUtf8(c.typed));
            if (c.accept)
                dialog.accept();
            else
                dialog.reject();
        });
        ModalUserPrompts prompts;
        const QString answer = prompts.askText(nullptr, QStringLiteral("enter a filename without extension"),
                                               QStringLiteral("save image"));
        EXPECT_EQ(answer.toStdString(), c.result);
    }
}

}  // namespace
