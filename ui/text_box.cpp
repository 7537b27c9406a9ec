/*
 * Translates between the line feeds inside a text widget and the CR LF of the program's texts, one
 * function for each direction.
 */
#include "text_box.h"

#include "line_breaks.h"

#include <QPlainTextEdit>

#include <vector>

namespace {

constexpr char kWidgetLineBreak = '\n';  // what toPlainText gives between blocks

}  // namespace

std::string BoxText(const QPlainTextEdit& box)
{
    const std::string plain = box.toPlainText().toStdString();
    std::string text;
    // Each break adds one byte; an eighth extra covers a break per eight bytes, and the string
    // still grows if there are more.
    text.reserve(plain.size() + plain.size() / 8);
    for (const char c : plain) {
        if (c == kWidgetLineBreak)
            text += kCrLf;
        else
            text += c;
    }
    return text;
}

void SetBoxText(QPlainTextEdit& box, std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    const std::vector<std::string> lines = SplitAtCrLf(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Breaks go between lines only, so "a", "b" becomes "a\nb" without a trailing one.
        if (i > 0)
            plain += kWidgetLineBreak;
        plain += lines[i];
    }
    box.setPlainText(QString::fromStdString(plain));
}
