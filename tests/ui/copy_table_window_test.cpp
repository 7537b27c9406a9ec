/*
 * Checks the context menu entry that copies a result box to the clipboard as tab-separated
 * columns. The tests fill a box through the window's own controls, open its context menu with a
 * synthetic event and compare the clipboard with text built from the pattern or from known
 * figures. Expected numbers go through the locale's decimal mark, as the window writes them. The
 * last test looks at the entry before anything is calculated.
 */
#include "window_fixture.h"

#include "number_text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

namespace {

// The window on the natural table, whose patterns have decimals.
class CopyAsTable : public WindowTest {
protected:
    CopyAsTable() : WindowTest(FileContents(NaturalTablePath())) {}

    // Opens box's context menu as a right click does, records its entries and
    // chooses the one captioned choice.
    std::vector<std::string> chooseFromContextMenu(const char* boxName, const QString& choice)
    {
        QPlainTextEdit& box = control<QPlainTextEdit>(boxName);
        std::vector<std::string> entries;
        // Queued before the event is sent: the open menu runs its own event loop, and the timer
        // fires inside it. The reference to entries relies on sendEvent not returning before that.
        QTimer::singleShot(0, &box, [&entries, choice] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                entries.push_back(action->text().toStdString());
                if (action->text() == choice)
                    chosen = action;
            }
            // Closing the menu ends its loop; the action is then triggered directly, so no click
            // has to hit its place on the screen.
            menu->close();
            if (chosen != nullptr)
                chosen->trigger();
        });
        const QPoint inside(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, inside, box.viewport()->mapToGlobal(inside));
        QApplication::sendEvent(box.viewport(), &event);
        return entries;
    }
};

TEST_F(CopyAsTable, TheNativeListGoesToTheClipboardAsMassAndPercentColumns)
{
    calculateNative("C6H12O6");
    ASSERT_TRUE(prompts_.messages.empty());
    const std::string shown = boxText("txtResult");
    // Emptied first, so that text left by an earlier copy cannot satisfy the comparison.
    QApplication::clipboard()->clear();

    const std::vector<std::string> entries = chooseFromContextMenu("txtResult", QStringLiteral("Copy as table"));
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Copy as table"), entries.end());
    // Matching up to the tab leaves the shortcut text open and keeps "Copy as table" from counting
    // as the normal copy.
    EXPECT_NE(std::find_if(entries.begin(), entries.end(),
                           [](const std::string& entry) { return entry.rfind("&Copy\t", 0) == 0; }),
              entries.end())
        << "the normal copy stays: " << testing::PrintToString(entries);

    std::string expected = "mass\tpercent\n";
    const char separator = localized(".").front();
    for (const PatternRow& row : form_.NativePattern)
        expected += NumberToText(row.mass, separator) + "\t" + NumberToText(row.percent, separator) + "\n";
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
    EXPECT_NE(expected.find(separator), std::string::npos) << "with the locale's decimal separator";
    EXPECT_EQ(boxText("txtResult"), shown) << "the box's own text stays";
}

TEST_F(CopyAsTable, TheMsDataReportGivesSpeciesAndPercent)
{
    typeLines("txtMSdataNative", {"100", "10", localized("0.5")});
    typeLines("txtMSdataLabeled", {"50", localized("5.2"), localized("50.1"), localized("4.8"), localized("0.2")});
    QTest::mouseClick(&button("cmdCalcfromData"), Qt::LeftButton);
    ASSERT_TRUE(prompts_.messages.empty());
    chooseFromContextMenu("txtMSdataResult", QStringLiteral("Copy as table"));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              localized("species\tpercent\n0\t83.19\n1\t0.33\n2\t82.91\n"));
}

TEST_F(CopyAsTable, AnEmptyListOffersItDisabled)
{
    // Found as a child of the box, so its state can be read without opening the menu.
    QAction* action = control<QPlainTextEdit>("txtResult2").findChild<QAction*>("actCopyAsTable");
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isEnabled());
}

}  // namespace
