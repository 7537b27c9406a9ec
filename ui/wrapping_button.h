#pragma once

#include <QPushButton>

// A push button whose caption wraps at blanks to fit its width, as the tall
// buttons of the window need ("calculate native molecule" on three lines).
// text() stays the caption as given. Return and Enter press it when it has the
// focus, as Space does.
class WrappingButton : public QPushButton {
public:
    explicit WrappingButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
