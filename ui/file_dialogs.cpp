/*
 * Answers the FileDialogs questions with Qt's static modal dialogs; each call blocks until the
 * user picks or cancels, and the null string Qt gives on cancelling passes through as the empty
 * answer.
 */
#include "file_dialogs.h"

#include <QFileDialog>

QString ModalFileDialogs::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                       const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString ModalFileDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& start,
                                       const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

QString ModalFileDialogs::folderName(QWidget* parent, const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}
