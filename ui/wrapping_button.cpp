#include "wrapping_button.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

constexpr int kCaptionMargin = 2;  // pixels kept free left and right of the caption

}  // namespace

WrappingButton::WrappingButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void WrappingButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    // The whole face, not the style's content rectangle: the short buttons are
    // only 17 pixels high and the style's margins would clip their captions.
    const QRect face = rect().adjusted(kCaptionMargin, 0, -kCaptionMargin, 0);
    painter.drawItemText(face, Qt::AlignCenter | Qt::TextWordWrap, option.palette, isEnabled(), caption,
                         QPalette::ButtonText);
}

void WrappingButton::keyPressEvent(QKeyEvent* event)
{
    // Qt presses a button on Return only as the default button of a dialog; the
    // window has none, so a focused button takes Return and Enter itself.
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (returnKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
