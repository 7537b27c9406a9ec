#include "list_box.h"

#include "box_limits.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>
#include <utility>

namespace {

constexpr char16_t kParagraphSeparator = 0x2029;  // a line break inside a selected text

// Line breaks that the box makes of a pasted text: LF, CR LF and a lone CR.
std::size_t lineBreaksIn(const QString& text)
{
    std::size_t breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || c == kParagraphSeparator || (c == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n')))
            ++breaks;
    }
    return breaks;
}

}  // namespace

ListBox::ListBox(Kind kind, QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    // A result line cut off at the edge would show a wrong number ("100.0" for
    // "100.05"), so results get a bar as soon as a line is wider than the box.
    // Input columns follow the cursor sideways, which is enough for typing.
    setHorizontalScrollBarPolicy(kind == Kind::Result ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (kind == Kind::Caption)
        // A bar would take most of the narrow column's width from its captions.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (kind != Kind::Input) {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

void ListBox::setRefusalHandler(std::function<void(const std::string& message)> handler)
{
    refused_ = std::move(handler);
}

bool ListBox::takes(const QString& inserted)
{
    const QTextCursor cursor = textCursor();
    const QString selected = cursor.selectedText();
    // characterCount() counts one separator per line, the last one included.
    const auto characters = static_cast<std::size_t>(document()->characterCount() - blockCount());
    const auto lines = static_cast<std::size_t>(blockCount());
    const std::size_t selectedBreaks = lineBreaksIn(selected);
    const std::size_t insertedBreaks = lineBreaksIn(inserted);
    const BoxSize after{
        .characters = characters - (static_cast<std::size_t>(selected.size()) - selectedBreaks)
                      + (static_cast<std::size_t>(inserted.size()) - insertedBreaks),
        .lines = lines - selectedBreaks + insertedBreaks,
    };
    const std::optional<std::string> refusal = BoxInputRefusal(after);
    if (refusal && refused_)
        refused_(*refusal);
    return !refusal;
}

void ListBox::insertFromMimeData(const QMimeData* source)
{
    // Paste, drop and the middle-button paste all come here. The size is checked
    // before the text reaches the layout, which is where a huge one costs.
    if (isReadOnly() || source == nullptr || !source->hasText() || takes(source->text()))
        QPlainTextEdit::insertFromMimeData(source);
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    const bool inserts = !isReadOnly()
                         && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                             || (!event->text().isEmpty() && event->text().at(0).isPrint()));
    if (inserts) {
        const QString typed = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ? QStringLiteral("\n")
                                                                                              : event->text();
        if (!takes(typed)) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ListBox::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    if (!actions().isEmpty()) {
        menu->addSeparator();
        menu->addActions(actions());
    }
    menu->exec(event->globalPos());
}
