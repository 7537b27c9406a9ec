#include "modal_user_prompts.h"

#include <QInputDialog>
#include <QMessageBox>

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
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}
