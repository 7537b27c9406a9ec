/*
 * Maps each question of the UserPrompts interface to a modal Qt dialog; it holds no data, so one
 * instance can serve any parent.
 */
#pragma once

#include "user_prompts.h"

// UserPrompts through QMessageBox and QInputDialog.
class ModalUserPrompts : public UserPrompts {
public:
    void showMessage(QWidget* parent, const QString& message) override;
    QString askText(QWidget* parent, const QString& prompt, const QString& title) override;
    bool askYesNo(QWidget* parent, const QString& question) override;
    void showAbout(QWidget* parent, const QString& title, const QString& text) override;
};
