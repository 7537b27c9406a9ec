#pragma once

#include <QString>

class QWidget;

// The title of every message box of the program.
inline constexpr const char* kMessageTitle = "Isotope pattern calculator";

// The window's ways of telling and asking the user. The program shows real modal
// dialogs (ModalUserPrompts); tests put in their own to observe and answer them.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A modal box titled kMessageTitle with message, one OK button and no icon;
    // returns once it is closed.
    virtual void showMessage(QWidget* parent, const QString& message) = 0;

    // A modal prompt with title, the text prompt and an empty field; returns the
    // typed text, or an empty text when cancelled.
    virtual QString askText(QWidget* parent, const QString& prompt, const QString& title) = 0;

    // A modal box titled kMessageTitle with question and the buttons Yes and
    // No (the default); true for Yes, false for No or when closed.
    virtual bool askYesNo(QWidget* parent, const QString& question) = 0;

    // A modal box about the program, titled title, with text (plain text, lines
    // separated by LF) and one OK button; returns once it is closed.
    virtual void showAbout(QWidget* parent, const QString& title, const QString& text) = 0;
};
