#include "list_box.h"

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
