#pragma once

#include <QPlainTextEdit>

#include <functional>
#include <string>

// A multi-line box of the window. Its lines never wrap: a line wider than the
// box runs on past its right edge, so line k of the text is always row k of the
// box, whatever scroll bar is shown. It takes no paste, drop or typed text that
// would make it hold more than kMaxBoxLines lines or kMaxBoxCharacters
// characters: the box stays as it was and the refusal handler gets the message.
// Its context menu is the standard one followed by the box's own actions().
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

    // Who tells the user about a refused input; without one it is refused silently.
    void setRefusalHandler(std::function<void(const std::string& message)> handler);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Whether replacing the selection by inserted keeps the box within its
    // bounds; tells the refusal handler when not.
    bool takes(const QString& inserted);

    std::function<void(const std::string&)> refused_;
};
