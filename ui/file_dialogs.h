#pragma once

#include <QString>

class QWidget;

// What the correction window's dialogs offer to choose.
inline constexpr const char* kTableFilter = "Isotope tables (*.txt *.csv);;All files (*)";
inline constexpr const char* kTsvFilter = "Tab-separated tables (*.tsv *.txt);;All files (*)";
// The tables read: tab-, comma- or semicolon-separated.
inline constexpr const char* kInputTableFilter = "Tables (*.tsv *.csv *.txt);;All files (*)";
inline constexpr const char* kFigureFilter = "Figures (*.svg *.png)";

// The correction window's ways of asking for a file or a folder. The program shows Qt's
// file dialogs (ModalFileDialogs); tests put in their own to answer them.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // The existing file the user picks, the dialog opened in folder; empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;

    // The file name the user gives to save to (folder or a suggested path to
    // start from); empty when cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& start,
                                 const QString& filter) = 0;

    // The existing folder the user picks, the dialog opened in folder; empty when cancelled.
    virtual QString folderName(QWidget* parent, const QString& caption, const QString& folder) = 0;
};

class ModalFileDialogs : public FileDialogs {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& start,
                         const QString& filter) override;
    QString folderName(QWidget* parent, const QString& caption, const QString& folder) override;
};
