/*
 * Each prompt is built as a dialog on the stack, set up, and run with exec(), which blocks the
 * caller until the user closes it. The dialog is then destroyed when the method returns, so no
 * state passes from one call to the next.
 */
#include "modal_user_prompts.h"

#include <QInputDialog>
#include <QMessageBox>

namespace {

constexpr int kAboutIconPixels = 64;

}  // namespace

void ModalUserPrompts::showMessage(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kMessageTitle), message, QMessageBox::Ok,
                    parent);
    // Messages name files and formulas; none of them is markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString ModalUserPrompts::askText(QWidget* parent, const QString& prompt, const QString& title)
{
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(QString());
    // Cancelling gives an empty text, and so does accepting an empty field, so a caller cannot
    // tell the two apart by testing for emptiness.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

bool ModalUserPrompts::askYesNo(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kMessageTitle), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    // Escape and the window's close control count as No, so only an explicit Yes returns true.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ModalUserPrompts::showAbout(QWidget* parent, const QString& title, const QString& text)
{
    // QMessageBox::about guesses the text format; a path with '<' in it would
    // be taken for markup.
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    // The picture is the parent's window icon; without a parent the box has none.
    if (parent != nullptr)
        box.setIconPixmap(parent->windowIcon().pixmap(kAboutIconPixels));
    box.exec();
}
