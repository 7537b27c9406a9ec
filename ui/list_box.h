#pragma once

#include <QPlainTextEdit>

// A multi-line box of the window. Its lines never wrap: a line wider than the
// box runs on past its right edge, so line k of the text is always row k of the
// box, whatever scroll bar is shown.
class ListBox : public QPlainTextEdit {
public:
    enum class Kind {
        Input,    // typed by the user: editable
        Result,   // written by a calculation: read-only but selectable; a
                  // horizontal scroll bar when a line is wider than the box
        Caption,  // captions beside an input column: read-only but selectable,
                  // no scroll bar of its own (it scrolls with its column)
    };

    explicit ListBox(Kind kind, QWidget* parent = nullptr);
};
