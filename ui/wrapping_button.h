#pragma once

#include <QPushButton>

// A push button whose caption wraps at blanks to fit its width, as the tall
// buttons of the window need ("calculate native molecule" on three lines).
// text() stays the caption as given.
class WrappingButton : public QPushButton {
public:
    explicit WrappingButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
