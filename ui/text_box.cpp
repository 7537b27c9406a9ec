#include "text_box.h"

#include "line_breaks.h"

#include <QPlainTextEdit>

namespace {

constexpr char kWidgetLineBreak = '\n';  // what toPlainText gives between blocks

}  // namespace

std::string BoxText(const QPlainTextEdit& box)
{
    const std::string plain = box.toPlainText().toStdString();
    std::string text;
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
    std::size_t start = 0;
    for (;;) {
        const std::size_t brk = text.find(kCrLf, start);
        if (brk == std::string_view::npos) {
            plain += text.substr(start);
            break;
        }
        plain += text.substr(start, brk - start);
        plain += kWidgetLineBreak;
        start = brk + kCrLf.size();
    }
    box.setPlainText(QString::fromStdString(plain));
}
