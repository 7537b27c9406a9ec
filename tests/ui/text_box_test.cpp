#include "text_box.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TextBox, CrLfTextsSurviveTheWidget)
{
    const char* const texts[] = {
        "",
        "Mass - Abund.\r\n14  -  100\r\n15  -  1.1",  // no break after the last line
        "0x:\r\n1x:\r\n",                             // a break after the last line
        "\r\n\r\n",                                   // empty lines only
        "a\tb",                                       // tabs stay
    };
    QPlainTextEdit box;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        SetBoxText(box, text);
        EXPECT_EQ(BoxText(box), text);
        EXPECT_EQ(box.blockCount(), QString::fromUtf8(text).count("\r\n") + 1) << "one block per line";
    }
}

TEST(TextBox, TypedLineBreaksReadAsCrLf)
{
    QPlainTextEdit box;
    QTest::keyClicks(&box, "0");
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, "30");
    EXPECT_EQ(BoxText(box), "0\r\n30");
}

}  // namespace
